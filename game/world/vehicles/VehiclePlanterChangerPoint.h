#pragma once
// The switch point between the loader and the planter by the planting field: the loader stands
// in it until the bar fills, a seed is chosen on the seed screen (once per planting) and the
// player drives the planter; driving the planter back in, planting the last spot or the day
// change put the player back in the loader.
#include <functional>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/VehiclePawn.h"
#include "game/world/vehicles/VehiclePlanter.h"

class TriggerHUD;
namespace VehicleEngine {
class VehicleLoader;
}

class VehiclePlanterChangerPoint : public Singleton<VehiclePlanterChangerPoint> {
public:
    static constexpr const char* kPlanterTag = "Planter";
    static constexpr const char* kLoaderTag = "Vehicle";

    engine::Event<VehiclePawn*, float> OnVehicleChanged;
    float interactCooldown = 1.5f;
    engine::Ref<engine::Image> border;
    engine::Ref<engine::Transform> planterSlot;
    engine::Ref<VehicleEngine::VehicleLoader> vehicleLoader;
    engine::Ref<VehicleEngine::VehiclePlanter> vehiclePlanter;
    engine::Ref<TriggerHUD> triggerHUD;
    bool inside = false;
    bool processing = false;
    bool isUsingPlanter = false;
    bool lockTrigger = false;
    bool isFertilized = false;
    float cooldown = 0;

    static void Describe(engine::TypeBuilder<VehiclePlanterChangerPoint>& t) {
        t.Field("interactCooldown", &VehiclePlanterChangerPoint::interactCooldown)
            .Field("border", &VehiclePlanterChangerPoint::border)
            .Field("planterSlot", &VehiclePlanterChangerPoint::planterSlot)
            .Field("vehiclePlanter", &VehiclePlanterChangerPoint::vehiclePlanter);
    }

    void ChangeToPlanter();
    void ChangeToLoader(bool isFromTriggerPoint);
    void Cancel(float delay);
    void ShowTierPanel();
    // The loader is never moved (nothing happens and the callback is not called); the planter
    // is brought back to its slot over `duration`.
    void PositionVehicle(bool isLoader, float duration, std::function<void()> callback);
    void SetLockTrigger(bool value) { lockTrigger = value; }
    void SetFertilized(bool value) { isFertilized = value; }
    void TutorialCompletedEvent();
    // The seed screen was closed without a seed: the switch is no longer due, and it arms
    // again only when the loader leaves and comes back.
    void SeedClosed();

    // Handlers.
    void NextDayEvent();
    void TutorialEvent(TutorialManager::TutorialStep& step);
    void CheckTutorial();

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    void StartFill();
    void StopFill();
    void RaiseChanged(VehiclePawn* pawn, float delay);
    void DriveOn(bool value);
};

// The planter's own canvas, shown while the planter is driven.
class PlanterUI : public engine::Component {
public:
    engine::Ref<engine::Canvas> canvas;

    static void Describe(engine::TypeBuilder<PlanterUI>&) {}

    void OnPlanterAwake(VehiclePlanterChangerPoint* point);
    void VehicleChanged(VehiclePawn* pawn, float delay);
};
