#pragma once
// A zone that shows a named camera while the player's vehicle is inside, and reports the entry.
#include <string>

#include "engine/core/Engine.h"

class CameraTrigger : public engine::Component {
public:
    std::string cameraName;                 // empty: no switch on entry
    std::string eventName;                  // empty: no analytics on entry
    engine::Ref<engine::Transform> target;  // empty: the vehicle driven now

    static void Describe(engine::TypeBuilder<CameraTrigger>& t) {
        t.Field("cameraName", &CameraTrigger::cameraName);
        t.Field("eventName", &CameraTrigger::eventName);
        t.Field("target", &CameraTrigger::target);
    }

    bool Occupied() const { return enter; }

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    bool enter = false;
};
