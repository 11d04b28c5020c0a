#pragma once
// Trigger relay of a zone's owner: passes the loader's contacts to the zone among its children.
#include "engine/physics/Collider.h"
#include "game/world/items/InteractionController.h"

class InteractionPointController : public engine::Component {
public:
    engine::Ref<InteractionController> _interactionController;

    static void Describe(engine::TypeBuilder<InteractionPointController>&) {}

    // Only a collider tagged "Vehicle" (the loader) counts.
    virtual void TriggerEnter(engine::Collider* other);
    virtual void TriggerExit(engine::Collider* other);

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override { TriggerEnter(other); }
    void OnTriggerExit(engine::Collider* other) override { TriggerExit(other); }
};

class OfficeInteractionPointController : public InteractionPointController {
public:
    static void Describe(engine::TypeBuilder<OfficeInteractionPointController>&) {}
};
