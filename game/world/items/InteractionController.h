#pragma once
// A stand-still zone: the vehicle enters, stops, a ring fills over the interaction time and the
// zone fires once. Moving restarts the count; to fire again the vehicle must leave and return.
#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/ui/TriggerHUD.h"
#include "game/world/vehicles/VehiclePawn.h"

class InteractionController : public engine::Component {
public:
    engine::Event<> OnInteracted;
    std::vector<engine::BoundCall> onInteracted;  // scene bindings, run after the subscribers

    float interactionTime = 1;
    engine::Ref<VehiclePawn> vehicle;
    engine::Ref<TriggerHUD> triggerHUD;
    float timer = 0;
    bool processing = false;  // armed

    static void Describe(engine::TypeBuilder<InteractionController>& t) {
        t.Field("interactionTime", &InteractionController::interactionTime);
        t.Field("onInteracted", &InteractionController::onInteracted);
    }

    // While the village view is up no zone counts.
    bool VillageFocused() const { return villageFocused_; }

    // Called by the zone's owner from its trigger contacts.
    void OnEnter(VehiclePawn* enteringVehicle);
    void OnExit();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void HideRing();
    bool villageFocused_ = false;
};
