/*
 * Times how long a vehicle rests in the zone. OnEnter arms the count, Update advances it and
 * raises the events when it is full, and OnExit disarms it and clears the time. The village
 * manager's events set a flag that holds the time at zero.
 */
#include "game/world/items/InteractionController.h"

#include "game/progression/village/VillageViewManager.h"

TY_REGISTER(InteractionController);

void InteractionController::Awake() {
    triggerHUD = GetComponentInChildren<TriggerHUD>(true);
    if (auto* village = VillageViewManager::Instance()) {
        village->OnTranslateToVillageStarted.Subscribe(this, [this](float) { villageFocused_ = true; });
        village->OnViewChanged.Subscribe(this, [this](bool isVillageView) {
            if (!isVillageView) villageFocused_ = false;
        });
    }
}

void InteractionController::OnDestroy() {
    if (auto* village = VillageViewManager::Instance()) {
        village->OnTranslateToVillageStarted.UnsubscribeAll(this);
        village->OnViewChanged.UnsubscribeAll(this);
    }
}

void InteractionController::HideRing() {
    if (TriggerHUD* ring = triggerHUD.Get()) ring->Hide();
}

void InteractionController::Update() {
    VehiclePawn* inside = vehicle.Get();
    if ((inside && inside->Speed() > 0) || villageFocused_) {
        timer = 0;
        HideRing();
        return;
    }
    if (!processing) return;
    TriggerHUD* ring = triggerHUD.Get();
    if (ring) ring->Show();
    timer += engine::Time::deltaTime();
    if (ring) ring->SetCooldown(timer, interactionTime);
    if (timer >= interactionTime) {
        // Disarmed before the events are raised, so the following frames stop at the check above
        // instead of firing again.
        processing = false;
        HideRing();
        // A subscriber may destroy this zone, so the reference is tested before the member list is
        // read.
        engine::Ref<InteractionController> self(this);
        OnInteracted.Raise();
        if (!self) return;
        const auto calls = onInteracted;  // a call may change the list
        for (const engine::BoundCall& call : calls) call.Invoke();
    }
}

void InteractionController::OnEnter(VehiclePawn* enteringVehicle) {
    vehicle = enteringVehicle;
    // A further contact while armed updates the vehicle but keeps the time already counted.
    if (processing) return;
    processing = true;
    if (enteringVehicle && enteringVehicle->Speed() == 0)
        if (TriggerHUD* ring = triggerHUD.Get()) ring->Show();
}

void InteractionController::OnExit() {
    vehicle.Reset();
    HideRing();
    processing = false;
    timer = 0;
}
