#pragma once
// A trigger volume that raises its contacts as an event, so one owner can have several.
#include "engine/physics/Collider.h"

class TriggerBox : public engine::Component {
public:
    // entered, other collider
    engine::Event<bool, engine::Collider*> OnTrigger;

    static void Describe(engine::TypeBuilder<TriggerBox>&) {}

    void OnTriggerEnter(engine::Collider* other) override { OnTrigger.Raise(true, other); }
    void OnTriggerExit(engine::Collider* other) override { OnTrigger.Raise(false, other); }
};
