#pragma once
// Reward pads: a pile placeholder the loader stands on; after a paid video the reward is made
// real on the pad's grid (wood handed straight to the loader, money tokens left to pick up) or
// flown to the gear counter. The pad then tells its spot, which re-arms it later.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Pool.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdManager.h"
#include "game/ads/WorldRVController.h"
#include "game/world/items/InteractionController.h"
#include "game/world/items/StackController.h"
#include "game/world/items/TriggerBox.h"

class Resource;
class Money;
class Item;
namespace VehicleEngine {
class VehicleLoader;
}

namespace Monetization {

// The part of a pad that doesn't depend on what it spawns.
class StackRewardAdBase : public engine::Component, public IEditableWorldRV {
public:
    int _rvId = 0;
    engine::Ref<WorldRVController> _RVController;
    engine::Ref<engine::GameObject> placeholderObject;
    engine::Ref<TriggerBox> triggerBox;
    engine::Ref<engine::Transform> button;
    int rewardAmount = 0;
    engine::Ref<StackController> stackController;
    engine::Ref<engine::Text> _rewardCountText;
    std::string popupName;
    engine::Ref<InteractionController> interaction;

    WorldRVController* GetWorldRVController() const override { return _RVController.Get(); }
    int RVId() const override { return _rvId; }
    void SetRVController(WorldRVController* RVController, int RVId) override;
    void UpdateReward(int value) override;
    void ResetRV() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    virtual void OnAdReward(AdType type, const AdValues& values);
    virtual void ShowPopup();
    virtual void ShowAd(int /*rvId*/) {}
    virtual void TriggerEnter() {}
    virtual void TriggerExit() {}
    virtual void ResetBuffs() = 0;
    virtual void UpdateRewardText();
    virtual void AdSuggested() {}

    void SetRVId(int id) { _rvId = id; }
    void ShowObject();
    void HideObject();
    bool Available() const;
    void OnFailed(AdType type, const AdValues& values);
    void OnTrigger(bool isEnter, engine::Collider* other);
    // Reward objects made since the last re-arm (those still lying on the pad included).
    virtual size_t RewardCount() const = 0;

protected:
    template <typename T>
    static void DescribeBase(engine::TypeBuilder<T>& t) {
        t.Field("placeholderObject", &StackRewardAdBase::placeholderObject)
            .Field("triggerBox", &StackRewardAdBase::triggerBox)
            .Field("button", &StackRewardAdBase::button)
            .Field("rewardAmount", &StackRewardAdBase::rewardAmount)
            .Field("stackController", &StackRewardAdBase::stackController)
            .Field("_rewardCountText", &StackRewardAdBase::_rewardCountText)
            .Field("popupName", &StackRewardAdBase::popupName);
    }
    // Our offer's reward: the type matches and the payload carries our id.
    bool Ours(AdType type, AdType own, const AdValues& values) const;
    // Forgets the objects that left the pad and books the grid again for those still on it.
    virtual void KeepLyingObjects() = 0;
};

template <typename T>
class StackRewardAd : public StackRewardAdBase {
public:
    using CreatedStep = std::function<void(T*, const StackController::Point&)>;

    std::vector<engine::Ref<T>> rewardObjects;

    // Fills up to rewardAmount places of `pointSize` with the pool's copies of the template.
    void PopulateStack(const std::string& rewardObject, int pointSize, const CreatedStep& created,
                       const std::function<void()>& complete) {
        StackController* grid = stackController.Get();
        if (grid && !rewardObject.empty()) {
            for (int i = 0; i < rewardAmount; ++i) {
                StackController::Point point = grid->GetPoint(pointSize, true);
                if (!point) break;
                engine::GameObject* go = engine::Pool::Spawn(std::string_view(rewardObject), grid->transform()->position(),
                                                             engine::math::Identity(), grid->transform());
                T* piece = go ? go->GetComponent<T>() : nullptr;
                if (!piece) {
                    engine::Log::Error("Reward pad '{}': its template has no reward component", gameObject()->name());
                    if (go) engine::Pool::Despawn(go);
                    break;
                }
                if (created) created(piece, point);
                point->Add(pointSize);
                Remember(piece, point, pointSize);
            }
        }
        if (complete) complete();
    }

    void ResetBuffs() override {
        for (auto& r : rewardObjects)
            if (T* obj = r.Get()) engine::Pool::Despawn(obj->gameObject());
        rewardObjects.clear();
        slots_.clear();
    }

    size_t RewardCount() const override { return rewardObjects.size(); }
    std::vector<T*> Live() const {
        std::vector<T*> out;
        for (const auto& r : rewardObjects)
            if (T* obj = r.Get()) out.push_back(obj);
        return out;
    }

protected:
    struct Slot {
        StackController::Point point;
        int size = 1;
    };

    void Remember(T* piece, const StackController::Point& point, int size) {
        rewardObjects.emplace_back(piece);
        slots_.push_back({point, size});
    }

    // Still on the pad: active, under the grid and not taken.
    virtual bool StillLying(T* obj) const = 0;

    void KeepLyingObjects() override {
        std::vector<engine::Ref<T>> kept;
        std::vector<Slot> keptSlots;
        for (size_t i = 0; i < rewardObjects.size(); ++i) {
            T* obj = rewardObjects[i].Get();
            if (!obj || !StillLying(obj)) continue;
            if (slots_[i].point) slots_[i].point->Add(slots_[i].size);
            kept.push_back(rewardObjects[i]);
            keptSlots.push_back(slots_[i]);
        }
        rewardObjects = std::move(kept);
        slots_ = std::move(keptSlots);
    }

    bool UnderGrid(const engine::GameObject* go) const {
        const StackController* grid = stackController.Get();
        return go && grid && go->activeInHierarchy() && go->transform()->parent() == grid->transform();
    }

    std::vector<Slot> slots_;
};

// Wood pads: the pieces land on the grid and go straight onto the loader.
class ResourceStackRewardAd : public StackRewardAd<Resource> {
public:
    engine::Ref<VehicleEngine::VehicleLoader> loader;

    void Start() override;
    void ShowAd(int rvId) override;
    void AdSuggested() override;
    void OnAdReward(AdType type, const AdValues& values) override;

    virtual AdType OwnType() const = 0;
    // Hands the template's path to `use`, at once or when delivered.
    virtual void GetTemplate(const std::function<void(const std::string&)>& use);

protected:
    virtual std::string TemplatePath() const = 0;
    virtual bool ResetPieces() const { return false; }
    bool StillLying(Resource* obj) const override;
    void Grant(const std::string& templ);
};

class AdLogReward : public ResourceStackRewardAd {
public:
    static constexpr const char* kFallbackFolder = "Prefabs/Trees/Common/Logs/Log_";
    static constexpr float kDeliveryWait = 3;  // real seconds
    static void Describe(engine::TypeBuilder<AdLogReward>& t) { DescribeBase(t); }
    AdType OwnType() const override { return AdType::EXTRA_LOG_REWARD; }
    void GetTemplate(const std::function<void(const std::string&)>& use) override;
    // The look of the current forest's tree area; 1 without a forest or area.
    static int VisualLevel();

protected:
    std::string TemplatePath() const override;
};

class AdDebarkedLogReward : public ResourceStackRewardAd {
public:
    static void Describe(engine::TypeBuilder<AdDebarkedLogReward>& t) { DescribeBase(t); }
    AdType OwnType() const override { return AdType::EXTRA_DEBARKED_LOG_REWARD; }

protected:
    std::string TemplatePath() const override { return "Prefabs/Item/Common/Debarked_Log"; }
};

class AdCantLogRewad : public ResourceStackRewardAd {
public:
    static void Describe(engine::TypeBuilder<AdCantLogRewad>& t) { DescribeBase(t); }
    AdType OwnType() const override { return AdType::EXTRA_CANT_LOG_REWARD; }

protected:
    std::string TemplatePath() const override { return "Prefabs/Item/Common/Cant"; }
    bool ResetPieces() const override { return true; }
};

class AdPlankReward : public ResourceStackRewardAd {
public:
    static void Describe(engine::TypeBuilder<AdPlankReward>& t) { DescribeBase(t); }
    AdType OwnType() const override { return AdType::EXTRA_PLANK_REWARD; }

protected:
    std::string TemplatePath() const override { return "Prefabs/Item/Common/Plank"; }
};

// Money tokens laid on the pad for the loader to pick up.
class AdCashPileReward : public StackRewardAd<Money> {
public:
    static constexpr const char* kTokenTemplate = "Prefabs/Item/Money";
    static constexpr int kMaxTokens = 750;

    int _baseMoney = 0;
    int _moneyIncrease = 0;
    // What one token pays, for the label: the token template's amount.
    int _tokenValue = 10;

    static void Describe(engine::TypeBuilder<AdCashPileReward>& t) {
        DescribeBase(t);
        t.Field("_baseMoney", &AdCashPileReward::_baseMoney)
            .Field("_moneyIncrease", &AdCashPileReward::_moneyIncrease)
            .Field("_tokenValue", &AdCashPileReward::_tokenValue);
    }

    void Awake() override;
    void OnDestroy() override;
    void ShowPopup() override;
    void ShowAd(int rvId) override;
    void AdSuggested() override { RewardedAdSuggested(AdType::EXTRA_CASHPILE_REWARD); }
    void OnAdReward(AdType type, const AdValues& values) override;
    void UpdateRewardText() override;
    void TriggerEnter() override;
    void TriggerExit() override;
    void HandleLevel();

    static int TokensFor(int baseMoney, int increase, int level);

protected:
    bool StillLying(Money* obj) const override;
};

}  // namespace Monetization

// Gears flown to the HUD counter; nothing is laid on the grid.
class AdGearReward : public Monetization::StackRewardAd<Item> {
public:
    static constexpr int kMaxGears = 10;

    int _baseGear = 0;
    int _gearIncrease = 0;

    static void Describe(engine::TypeBuilder<AdGearReward>& t) {
        DescribeBase(t);
        t.Field("_baseGear", &AdGearReward::_baseGear).Field("_gearIncrease", &AdGearReward::_gearIncrease);
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void ShowPopup() override;
    void ShowAd(int rvId) override;
    void AdSuggested() override { Monetization::RewardedAdSuggested(AdType::GEAR_REWARD); }
    void OnAdReward(AdType type, const Monetization::AdValues& values) override;
    void UpdateRewardText() override;
    void TriggerEnter() override;
    void TriggerExit() override;
    void HandleLevel();

    static int GearsFor(int baseGear, int increase, int level);

protected:
    bool StillLying(Item*) const override { return false; }
};

// Brings its cash pile back whenever the wallet runs low while the loader is in the zone.
class CashpileZoneController : public engine::Component {
public:
    bool _inZone = false;
    engine::Ref<Monetization::AdCashPileReward> _cashpileRV;
    int _rvId = WorldRVController::kSceneIdFloor;

    static void Describe(engine::TypeBuilder<CashpileZoneController>& t) {
        t.Field("_cashpileRV", &CashpileZoneController::_cashpileRV)
            .FieldAbove("_rvId", &CashpileZoneController::_rvId, WorldRVController::kSceneIdFloor - 1);
    }

    bool InZone() const { return _inZone; }
    void SetInZone(bool value);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void HandleMoney(int balance);
};
