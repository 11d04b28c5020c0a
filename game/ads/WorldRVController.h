#pragma once
// An offer spot in the world: spawns its offer from a template, gives it an id and shows or hides
// it by one visibility mode (a rhythm, the level task, the day, a finished forest or tree area,
// the wallet, a full loader, the stock of one wood, the planter). It also re-arms the offer.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "game/world/items/ResourceStats.h"
#include "game/world/vehicles/VehiclePawn.h"

namespace TreeSystem {
class Forest;
class TreeArea;
}  // namespace TreeSystem
namespace VehicleEngine {
class VehicleCollector;
}
class Resource;
namespace TaskSystem {
struct LevelTaskStatEvent;
}

enum class WorldRVType : int {
    Toolbox = 0,
    AdLogItem = 1,
    AdMagnet = 2,
    Trailer = 3,
    Autoharvester = 4,
    AdCashPileReward = 5,
    AdDebarkedLogReward = 6,
    AdCantLogReward = 7,
    AdPlankReward = 8,
    AdMysteryFertilizer = 9,
    AdMaxCapacity = 10,
    AdRocketSpeed = 11,
    AdGearReward = 12,
};

TY_ENUM(WorldRVType, {WorldRVType::Toolbox, "Toolbox"}, {WorldRVType::AdLogItem, "AdLogItem"},
        {WorldRVType::AdMagnet, "AdMagnet"}, {WorldRVType::Trailer, "Trailer"},
        {WorldRVType::Autoharvester, "Autoharvester"}, {WorldRVType::AdCashPileReward, "AdCashPileReward"},
        {WorldRVType::AdDebarkedLogReward, "AdDebarkedLogReward"},
        {WorldRVType::AdCantLogReward, "AdCantLogReward"}, {WorldRVType::AdPlankReward, "AdPlankReward"},
        {WorldRVType::AdMysteryFertilizer, "AdMysteryFertilizer"},
        {WorldRVType::AdMaxCapacity, "AdMaxCapacity"}, {WorldRVType::AdRocketSpeed, "AdRocketSpeed"},
        {WorldRVType::AdGearReward, "AdGearReward"});

class WorldRVController;

// What a spawned offer lets its spot do with it.
class IEditableWorldRV {
public:
    virtual ~IEditableWorldRV() = default;
    virtual WorldRVController* GetWorldRVController() const = 0;
    virtual int RVId() const = 0;
    virtual void SetRVController(WorldRVController* RVController, int RVId) = 0;
    virtual void UpdateReward(int value) = 0;
    virtual void ResetRV() = 0;
};

// The offer of an object, if it carries one.
IEditableWorldRV* FindEditableWorldRV(engine::GameObject* go);

// A visibility window over some count.
class BaseInterval {
public:
    virtual ~BaseInterval() = default;
    virtual int VisibleBound() const { return 0; }
    virtual int HiddenBound() const { return 0; }
    virtual bool ShouldBeVisible(int /*value*/) { return false; }
};

class LevelInterval : public BaseInterval {
public:
    int _showLevel = 0;
    int _hideLevel = 0;
    static void Describe(engine::TypeBuilder<LevelInterval>& t) {
        t.Field("_showLevel", &LevelInterval::_showLevel).Field("_hideLevel", &LevelInterval::_hideLevel);
    }
    int VisibleBound() const override { return _showLevel; }
    int HiddenBound() const override { return _hideLevel; }
    bool ShouldBeVisible(int v) override { return _showLevel <= v && v < _hideLevel; }
};

class DayInterval : public BaseInterval {
public:
    int _showDay = 0;
    int _hideDay = 0;
    static void Describe(engine::TypeBuilder<DayInterval>& t) {
        t.Field("_showDay", &DayInterval::_showDay).Field("_hideDay", &DayInterval::_hideDay);
    }
    int VisibleBound() const override { return _showDay; }
    int HiddenBound() const override { return _hideDay; }
    bool ShouldBeVisible(int v) override { return _showDay <= v && v < _hideDay; }
};

class AmountInterval : public BaseInterval {
public:
    int _minAmount = 0;
    int _maxAmount = 0;
    static void Describe(engine::TypeBuilder<AmountInterval>& t) {
        t.Field("_minAmount", &AmountInterval::_minAmount).Field("_maxAmount", &AmountInterval::_maxAmount);
    }
    int VisibleBound() const override { return _minAmount; }
    int HiddenBound() const override { return _maxAmount; }
    bool ShouldBeVisible(int v) override { return _minAmount <= v && v < _maxAmount; }
};

// A hysteresis: shown once the wallet falls to the lower bound, until it reaches the upper one.
class MoneyInterval : public BaseInterval {
public:
    int _minMoney = 0;
    int _maxMoney = 0;
    bool _keepVisible = false;
    static void Describe(engine::TypeBuilder<MoneyInterval>& t) {
        t.Field("_minMoney", &MoneyInterval::_minMoney)
            .Field("_maxMoney", &MoneyInterval::_maxMoney)
            .Field("_keepVisible", &MoneyInterval::_keepVisible);
    }
    int VisibleBound() const override { return _minMoney; }
    int HiddenBound() const override { return _maxMoney; }
    bool ShouldBeVisible(int v) override;
};

class WorldRVController : public engine::Component {
public:
    static constexpr const char* kTemplateFolder = "Prefabs/Monetization/";
    static constexpr const char* kLoaderHideTag = "loader-collector-auto-hide";
    static constexpr float kMoneyHideDelay = 20;
    static constexpr float kLoaderHideDelay = 60;
    // Ids that scene data hands out itself (cash-pile zones) start here, above the spots' count.
    static constexpr int kSceneIdFloor = 1000000;

    static inline int _RV_Counter = 0;

    bool _isVisible = false;
    WorldRVType _type = WorldRVType::Toolbox;
    bool _startVisible = false;
    float _resetTime = 0;
    bool _resetOnDay = false;
    int _appearLevelTreshold = 0;
    bool _setRewardAmount = false;
    int _rewardAmount = 0;
    bool _setRewardSeconds = false;
    int _rewardSeconds = 0;
    bool _setRewardPercent = false;
    int _rewardPercent = 0;
    bool _notAlwaysVisible = false;
    float _visibleInterval = 0;
    float _hiddenInterval = 0;
    bool _taskVisible = false;
    std::vector<LevelInterval> _levelIntervals;
    bool _dayVisible = false;
    std::vector<DayInterval> _dayIntervals;
    bool _forestVisible = false;
    engine::Ref<TreeSystem::Forest> _forest;
    bool _treeAreaVisible = false;
    engine::Ref<TreeSystem::TreeArea> _treeArea;
    bool _moneyVisible = false;
    std::vector<MoneyInterval> _moneyIntervals;
    bool _loaderCapactyVisible = false;
    bool _planterVisible = false;
    bool _inventoryVisible = false;
    ResourceType _targetResource = ResourceType::LOG;
    std::vector<AmountInterval> _inventoryIntervals;
    bool _harvesterScaleVisibility = false;
    engine::Ref<engine::GameObject> _RVObject;
    engine::Ref<VehicleEngine::VehicleCollector> _loaderCollector;

    static void Describe(engine::TypeBuilder<WorldRVController>& t);

    bool IsVisible() const { return _isVisible; }
    void SetIsVisible(bool value);

    void RVUsed();
    void ResetRV();
    void SetVisible();
    void SetHidden();

    void HandleLevelUpdate();
    void HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* stat);
    void HandleNextDay();
    void HandleForestFinished(float);
    void HandleTreeAreaCleared();
    void HandleMoneyUpdate(int money);
    void HandleLoaderCollectorUpdate();
    void HandleInventoryUpdate(Resource* piece);
    void HandleVehicleUpdate(VehiclePawn* pawn, float);
    void HandleVehicleScaleVisibility(VehiclePawn* pawn, float);

    // Editing helpers: keep the first set mode flag / reward override, clear the others.
    void OnSetVisibilityValueChanged();
    void OnSetRewardValueChanged();

    IEditableWorldRV* Offer() const;
    int OfferId() const { return offerId_; }
    // The tag of this spot's pending loader-full hide: one spot never withdraws another's.
    std::string LoaderHideTag() const { return kLoaderHideTag + std::to_string(offerId_); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void TaskRule();
    void DayRule();
    void MoneyRule(int money);
    void LoaderRule();
    void InventoryRule();
    void WatchCollector(bool watch);

    int offerId_ = -1;
    bool disabled_ = false;  // no template: the spot does nothing
};
