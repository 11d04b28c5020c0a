#pragma once
// The reward sets of the daily rewards and their rewards, one object per day: a currency amount
// or a loader skin that falls back to currency once no locked skin is left. The currencies and
// the routing of a payout into the wallet live here too.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/MetaFeatures.h"

namespace VurnGames::Internal::Orvane {

// "{0}", "{1}"... of `format` replaced by the arguments in order ("Day {0}" -> "Day 3").
std::string FormatIndexed(std::string format, const std::vector<std::string>& args);

// A currency label the wallet knows: "Money" or "Gear". Anything else fails the load.
struct CurrencyLabel {
    std::string value;
    static bool Known(const std::string& v) { return v == "Money" || v == "Gear"; }
};

class IDailyReward;
class DailyRewardData;

// One week of rewards, a reward per day in order.
class DailyRewardsSet : public engine::Component {
public:
    std::vector<engine::Ref<DailyRewardData>> rewards;

    static void Describe(engine::TypeBuilder<DailyRewardsSet>& t) { t.Field("rewards", &DailyRewardsSet::rewards); }

    const std::vector<engine::Ref<DailyRewardData>>& Rewards() const { return rewards; }
    int Count() const { return static_cast<int>(rewards.size()); }
    virtual void Init() {}
};

// A currency the rewards pay ("Money" or "Gear"): anything else is refused at load, as nothing
// could pay it.
class CurrencyAsset : public engine::Component {
public:
    CurrencyLabel label;
    engine::AssetPath icon;

    static void Describe(engine::TypeBuilder<CurrencyAsset>& t) {
        t.Field("label", &CurrencyAsset::label).Field("icon", &CurrencyAsset::icon);
    }
    const std::string& Label() const { return label.value; }
    // The library's form of it, kept in step with the fields.
    engine::CurrencyDefinition& Definition() {
        definition_.label = label.value;
        definition_.icon = icon;
        return definition_;
    }

private:
    engine::CurrencyDefinition definition_;
};

class DailyRewardData : public engine::Component {
public:
    engine::AssetPath icon;
    bool canBeDoubled = true;

    virtual engine::AssetPath GetIcon(int set, int day) const;
    virtual bool CanBeDoubled(int set, int day) const;
    virtual bool CanBeClaimed(int, int) const { return true; }
    // Pays the reward; `source` is the claiming button (may be null).
    virtual void OnClaimed(int set, int day, bool isDoubled, engine::Object* source) = 0;
    virtual IDailyReward* CreatePanelButton(int set, int day, engine::Transform* parent) = 0;

protected:
    template <typename T>
    static void DescribeData(engine::TypeBuilder<T>& t) {
        t.Field("icon", &DailyRewardData::icon).Field("canBeDoubled", &DailyRewardData::canBeDoubled);
    }
    // The button template instantiated under `parent` and initialised, or null (logged).
    IDailyReward* InstantiateButton(const engine::AssetPath& prefab, int set, int day, engine::Transform* parent);
};

// A reward with its own kind of button template.
template <typename TButton>
class DailyRewardDataOf : public DailyRewardData {
public:
    engine::AssetPath buttonPrefab;

    IDailyReward* CreatePanelButton(int set, int day, engine::Transform* parent) override {
        return InstantiateButton(buttonPrefab, set, day, parent);
    }

protected:
    template <typename T>
    static void DescribeData(engine::TypeBuilder<T>& t) {
        DailyRewardData::DescribeData(t);
        t.Field("buttonPrefab", &DailyRewardDataOf::buttonPrefab);
    }
};

class UIDailyRewardWithAmount;
class UIDailyRewardUnlockableAsset;

class DailyRewardDataWithAmount : public DailyRewardDataOf<UIDailyRewardWithAmount> {
public:
    virtual int GetAmount(int set, int day) const = 0;
};

// Which currency reward handler a reward pays through, by name in content ("" = none).
engine::CurrencyRewardHandler* FindCurrencyRewardHandler(const std::string& name);

class DailyRewardCurrency : public DailyRewardDataWithAmount {
public:
    engine::Ref<CurrencyAsset> currency;
    std::string rewardHandler;

    static void Describe(engine::TypeBuilder<DailyRewardCurrency>& t) {
        DescribeData(t);
        t.Field("currency", &DailyRewardCurrency::currency).Field("rewardHandler", &DailyRewardCurrency::rewardHandler);
    }

    engine::AssetPath GetIcon(int set, int day) const override;
    void OnClaimed(int set, int day, bool isDoubled, engine::Object* source) override;
    int GetAmount(int set, int day) const override;
};

// A skin of a skin reward's pool: the meta library's asset of that id, with the name and icon
// the panel shows for it (filled into the asset where the library has none).
struct UnlockableAssetEntry {
    std::string id;
    std::string displayName;
    engine::AssetPath icon;
    engine::Color iconColor{1, 1, 1, 1};

    static void Describe(engine::TypeBuilder<UnlockableAssetEntry>& t) {
        t.Field("id", &UnlockableAssetEntry::id)
            .Field("displayName", &UnlockableAssetEntry::displayName)
            .Field("icon", &UnlockableAssetEntry::icon)
            .Field("iconColor", &UnlockableAssetEntry::iconColor);
    }
    engine::UnlockableAsset& Asset() const;
};

class DailyRewardUnlockableAsset : public DailyRewardDataOf<UIDailyRewardUnlockableAsset> {
public:
    using Position = std::pair<int, int>;  // (set, day)

    // (set, day) -> the chosen skin's id ("" = none). Ids, not pointers: the skins belong to
    // the meta-feature library, which a test may replace.
    static std::map<Position, std::string>& SelectedAssets();
    static engine::Event<Position, engine::UnlockableAsset&>& AssetUnlocked();

    std::vector<UnlockableAssetEntry> unlockableAssetsPool;
    engine::Ref<CurrencyAsset> currency;
    bool useAmountFromConfig = true;
    int amount = 1000;
    std::string currencyRewardHandler;

    static void Describe(engine::TypeBuilder<DailyRewardUnlockableAsset>& t) {
        DescribeData(t);
        t.Field("unlockableAssetsPool", &DailyRewardUnlockableAsset::unlockableAssetsPool)
            .Field("currency", &DailyRewardUnlockableAsset::currency)
            .Field("useAmountFromConfig", &DailyRewardUnlockableAsset::useAmountFromConfig)
            .Field("amount", &DailyRewardUnlockableAsset::amount)
            .Field("currencyRewardHandler", &DailyRewardUnlockableAsset::currencyRewardHandler);
    }

    static std::string GetSelectedAssetId(int set, int day);
    static void SetSelectedAssetId(int set, int day, const std::string& id);
    static void OnUnlockedStatusChanged(bool unlocked);
    // Run once after the first scene: forgets every choice and its subscription.
    static void ResetListOnPlay();

    void Initialize(int set, int day);
    engine::UnlockableAsset* GetUnlockableAsset(int set, int day) const;
    bool ShouldUseFallbackCurrency(int set, int day) const;
    int GetFallbackCurrencyAmount(int set, int day) const;

    engine::AssetPath GetIcon(int set, int day) const override;
    bool CanBeDoubled(int set, int day) const override;
    void OnClaimed(int set, int day, bool isDoubled, engine::Object* source) override;

private:
    static void Watch(const Position& at, engine::UnlockableAsset* asset);
    engine::AssetPath CurrencyIcon() const;
};

// The game's currency reward handler: a button with a UISendToPlayerStats makes the payout fly
// to its counter; without one it goes straight into the wallet or the gears.
class SendCurrencyToPlayerStats : public engine::CurrencyRewardHandler {
public:
    static constexpr const char* kName = "SendCurrencyToPlayerStats";
    void Get(engine::Object* source, engine::CurrencyDefinition& currency, int amount) override;
};

struct PackageInfo_DailyRewards {
    static constexpr const char* Id = "VurnGames.Orvane.DailyRewards";
    static constexpr const char* DisplayName = "Daily Rewards";
    static constexpr const char* AnalyticsName = "DailyRewards";
    static constexpr const char* Version = "3";
    static void RuntimeRegister(engine::MetaFeatures& meta);
};

}  // namespace VurnGames::Internal::Orvane

template <>
struct engine::FieldCodec<VurnGames::Internal::Orvane::CurrencyLabel> {
    static bool Read(VurnGames::Internal::Orvane::CurrencyLabel& v, const engine::Json& j, engine::LoadContext& ctx) {
        if (!j.is_string() || !VurnGames::Internal::Orvane::CurrencyLabel::Known(j.get<std::string>()))
            return ctx.Fail("a daily reward currency is \"Money\" or \"Gear\", got " + j.dump());
        v.value = j.get<std::string>();
        return true;
    }
    static engine::Json Write(const VurnGames::Internal::Orvane::CurrencyLabel& v, engine::WriteContext&) { return v.value; }
};

// On a reward button: where the flying coins or gears of its payout start.
class UISendToPlayerStats : public engine::Component {
public:
    engine::Ref<engine::Transform> startPosition;

    static void Describe(engine::TypeBuilder<UISendToPlayerStats>& t) {
        t.Field("startPosition", &UISendToPlayerStats::startPosition);
    }

    void Send(const engine::CurrencyDefinition& currency, int amount);
};
