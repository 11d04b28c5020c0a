#pragma once
// The harvester dock by the forest: the loader stands still in its zone and the player takes
// the harvester; the back button, an overheat, a finished forest or the day change hand the
// player back to the loader. OnVehicleChanged tells the whole game which vehicle is driven.
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/items/InteractionController.h"
#include "game/world/vehicles/VehicleLoader.h"

namespace TaskSystem {
struct LevelTaskStatEvent;
}
namespace TreeSystem {
class Forest;
}
namespace VehicleEngine {
class VehicleHarvester;
}

class VehicleChangerPoint : public Singleton<VehicleChangerPoint> {
public:
    static constexpr const char* kFirstTaskMessage = "Collect and Sell Logs";
    static constexpr const char* kNoTreesMessage = "No trees left to cut!";
    static constexpr const char* kForestCompletedMessage =
        "Forest completed! Clear the logs to plant new trees";

    engine::Event<VehiclePawn*, float> OnVehicleChanged;
    engine::Event<bool> OnUpgraded;
    engine::Event<bool> OnVehicleHarvesterMovingChanged;

    engine::Ref<engine::Canvas> hud;
    engine::Ref<engine::Transform> repairPanel;
    engine::Ref<engine::Transform> upgradePanel;
    engine::Ref<engine::Image> border;
    engine::Ref<engine::Image> fill;
    engine::Ref<VehicleEngine::VehicleHarvester> vehicleHarvester;
    engine::Ref<VehicleEngine::VehicleLoader> vehicleLoader;
    engine::Ref<InteractionController> interactionController;
    bool inside = false;
    bool processing = false;
    bool used = false;
    bool onEnter = false;
    float cooldown = 0;
    bool isBladeChangedRecently = false;
    bool IsRepairNeed = false;
    bool IsUpgraded = false;

    static void Describe(engine::TypeBuilder<VehicleChangerPoint>& t) {
        t.Field("hud", &VehicleChangerPoint::hud)
            .Field("repairPanel", &VehicleChangerPoint::repairPanel)
            .Field("upgradePanel", &VehicleChangerPoint::upgradePanel)
            .Field("border", &VehicleChangerPoint::border)
            .Field("fill", &VehicleChangerPoint::fill)
            .Method("Cancel", static_cast<void (VehicleChangerPoint::*)()>(&VehicleChangerPoint::Cancel))
            .Method("Break", &VehicleChangerPoint::Break)
            .Method("CheckPanel", &VehicleChangerPoint::CheckPanel);
    }

    // Out of line so users of this header need not see the harvester's.
    VehicleEngine::VehicleHarvester* VehicleHarvester() const;
    bool HarvesterMoving() const;
    // A cancel asked for during the drive in, carried out when it ends.
    bool CancelPending() const { return pendingCancel_; }

    void Cancel();
    void Cancel(float delay);
    void Break();
    void CheckPanel();
    void SetHUD(bool show);

    // Handlers.
    void CheckInside();
    void RepairEvent(bool broken);
    void UsedEvent();
    void NextDayEvent();
    void HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task);
    void TutorialEvent(TutorialManager::TutorialStep& step);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    TreeSystem::Forest* CurrentForest() const;
    bool ForestCompleted() const;
    void Dock(bool delayedDriveIn);
    void Leave(bool withCooldown, float delay);
    void LeaveDone(bool withCooldown);
    // Back to the loader while the harvester is still parked (nothing to drive to).
    void ReturnParked();
    void RaiseChanged(VehiclePawn* pawn, float delay);
    void BindForest();
    void HandleMovingChanged(bool isMoving);

    engine::Vector3 hudScale_{1, 1, 1};
    bool pendingCancel_ = false;
    bool pendingWithCooldown_ = false;
    float pendingDelay_ = 0;
    engine::Ref<TreeSystem::Forest> finishedForest_;
    engine::SubscriptionId finishedSub_ = 0;
    engine::SubscriptionId taskSub_ = 0;
};
