#pragma once
// The auto harvester's work loop: a target list of the current tree area's uncut trees, cut
// one after the other, and rest at the rest point when the player takes the harvester, at the
// change of day or when nothing is left. Each form registers as this singleton: the permanent
// one works while few of its logs lie uncollected, the rented one while its rental time runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/TextMesh.h"
#include "game/foundation/Singleton.h"
#include "game/world/items/InteractionController.h"
#include "game/world/items/TriggerBox.h"
#include "game/world/vehicles/Reward_Data.h"
#include "game/world/vehicles/VehicleType.h"
#include "game/world/vehicles/VehicleUpgrade.h"

class AutoHarvesterAI;
namespace TreeSystem {
class TreeController;
}
namespace VehicleEngine {
class VehicleCollector;
class VehicleHarvester;
class VehiclePawn;
}  // namespace VehicleEngine

class AutoHarvesterController : public Singleton<AutoHarvesterController> {
public:
    std::string id;
    int requiredLevel = 3;
    engine::Ref<VehicleEngine::VehicleHarvester> harvester;
    engine::Ref<VehicleEngine::VehicleCollector> loaderCollector;
    VehicleType currentPlayerVehicle = VehicleType::Loader;
    engine::Ref<AutoHarvesterAI> autoHarvesterAI;
    engine::Ref<engine::TextMesh> remainingTimeText;
    engine::Ref<engine::Transform> restPoint;
    engine::Ref<TriggerBox> triggerBox;
    int price = 300;
    bool isWorking = false;
    std::vector<engine::Ref<TreeSystem::TreeController>> targetTrees;
    engine::Ref<InteractionController> interaction;

    template <typename T>
    static void DescribeController(engine::TypeBuilder<T>& t) {
        t.Field("id", &AutoHarvesterController::id)
            .Field("requiredLevel", &AutoHarvesterController::requiredLevel)
            .Field("remainingTimeText", &AutoHarvesterController::remainingTimeText)
            .Field("restPoint", &AutoHarvesterController::restPoint)
            .Field("triggerBox", &AutoHarvesterController::triggerBox)
            .Field("price", &AutoHarvesterController::price)
            .Method("CheckShouldWork", &T::CheckShouldWork);
    }

    float CutTime() const { return cutTime_; }
    void SetCutTime(float value) { cutTime_ = value; }
    int Price() const { return price; }
    bool IsWorking() const { return isWorking; }

    // A fresh target list from the first uncut area, and work on it; otherwise rest.
    void InitTrees();
    void UpdateTarget(bool isFirst);
    void Rest(bool isWaitingUpgrade = false);
    void OnPlayerVehicleChanged(VehicleEngine::VehiclePawn* pawn, float delay);
    void OnNextDay();
    void InitParams(std::string newId, int level, engine::TextMesh* timeText, engine::Transform* rest,
                    TriggerBox* box, int newPrice);

    virtual void CheckShouldWork() = 0;
    virtual void OnTreeCutted() = 0;

    void Awake() override;

protected:
    // The vehicle-change and day-change subscriptions every form takes at start.
    void ListenToPlayer();
    bool PlayerInHarvester() const;
    float cutTime_ = 5;
};

class AutoHarvesterPermanent : public AutoHarvesterController {
public:
    // Every player's extra room for uncollected auto-cut logs.
    static constexpr int kExtraCapacity = 10;

    engine::Ref<engine::GameObject> capText;
    bool isVisibilityChecked = false;
    engine::Ref<VehicleUpgrade> vehicleUpgrade;
    int logCapacity = 0;
    int extraCapacity = kExtraCapacity;
    bool initialized = false;

    static void Describe(engine::TypeBuilder<AutoHarvesterPermanent>& t) {
        DescribeController(t);
        t.Field("capText", &AutoHarvesterPermanent::capText)
            .Field("extraCapacity", &AutoHarvesterPermanent::extraCapacity);
    }

    // PermanentCutTime, shortened by each cut-speed level.
    static float CutTimeFor(float permanentCutTime, float step, int level);
    // The remote base amount, grown by each capacity level (truncated), plus the extra room.
    static int CapacityFor(int baseAmount, float step, int level, int extra);

    // Auto-cut logs that may still be cut before the cap.
    int LogsLeft() const;

    void CheckVisibilty();
    void CheckCapacity();
    void HandleAssetLoaded(bool loading);
    void SetCapText(bool value);
    void StartWorkInvoke();
    void UpgradeEvent(VehicleUpgrade::UpgradeEvent* event);
    void CheckShouldWork() override;
    void OnTreeCutted() override;

    void Awake() override;
    void Start() override;

private:
    int AutoCutCount() const;
    void UpdateHud();
    void ApplyUpgrade(VehicleUpgrade::UpgradeEvent* event);
};

class AutoHarvesterRewarded : public AutoHarvesterController {
public:
    static constexpr float kRentalSeconds = 300;

    std::shared_ptr<Reward_Data> data;

    static void Describe(engine::TypeBuilder<AutoHarvesterRewarded>& t) { DescribeController(t); }

    float RemainingTime() const { return data ? data->RemainingTime() : 0.0f; }
    bool IsRewarded() const { return data && data->IsRewarded(); }
    // "mm:ss" of the time left, empty once it has run out.
    static std::string TimeText(float remaining);

    void CheckTime();
    void UpdateTimeText();
    void AutoHarvesterTaken(bool isRewarded);
    void TriggerEvent(bool enter, engine::Collider* other);
    void Open();
    void CheckShouldWork() override;
    void OnTreeCutted() override;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ApplyCutTime();
};
