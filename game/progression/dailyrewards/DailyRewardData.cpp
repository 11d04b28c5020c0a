/*
 * Pays out the reward of one day: a currency amount, or a skin from a pool with currency as the
 * fallback. Initialize settles the skin of a (set, day) and saves its id; GetUnlockableAsset reads
 * that choice back, and the icon, the doubling and the payout are all decided from it. Currency
 * goes through Pay to a handler looked up by name, which ends in a flying payout or in
 * PlayerStats. The choices and their subscriptions are static, shared by all reward objects and
 * bound to one meta library. Until Initialize has run for a day, that day counts as having no
 * skin.
 */
#include "game/progression/dailyrewards/DailyRewardData.h"

#include <random>

#include "engine/core/Random.h"
#include "engine/core/Serialization.h"
#include "engine/platform/Platform.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/foundation/ui/MoneyUI.h"
#include "game/progression/dailyrewards/DailyRewardButtons.h"
#include "game/progression/dailyrewards/DailyRewardsManager.h"

namespace VurnGames::Internal::Orvane {

TY_REGISTER(DailyRewardsSet);
TY_REGISTER(CurrencyAsset);
TY_REGISTER(DailyRewardCurrency);
TY_REGISTER(DailyRewardUnlockableAsset);

namespace {
// Set first, then day: the choice for set 1 day 7 is saved under
// DailyRewardUnlockableAsset_Selected_1_7. A changed pattern would no longer find the choices
// already saved.
constexpr const char* kSelectedKey = "DailyRewardUnlockableAsset_Selected_{0}_{1}";

// Null while there is no manager, so callers must test it; they then treat the day as worth 0
// currency and without a skin.
const IDailyRewardsConfig* Config() {
    const DailyRewardsManager* m = DailyRewardsManager::Instance();
    return m ? &m->Config() : nullptr;
}

// The amount is final here, as both callers have already applied the doubling. An empty handler
// name ends the payout quietly, while an unknown one is logged by the lookup.
void Pay(const std::string& handlerName, engine::Object* source, CurrencyAsset* currency, int amount) {
    engine::Log::Debug("You get {} currency", amount);
    engine::CurrencyRewardHandler* handler = FindCurrencyRewardHandler(handlerName);
    if (!handler) return;
    if (!currency) {
        engine::Log::Warning("Daily reward: no currency set; {} not paid", amount);
        return;
    }
    handler->Get(source, currency->Definition(), amount);
}

// Watched skins: (set, day) -> the subscription on the skin's own status event.
struct Watched {
    // Needed beside the subscription id, because the event to unsubscribe from sits on the skin
    // itself.
    std::string assetId;
    engine::SubscriptionId id = 0;
};
std::map<DailyRewardUnlockableAsset::Position, Watched>& Subscriptions() {
    static std::map<DailyRewardUnlockableAsset::Position, Watched> subs;
    return subs;
}
// The library the choices were made with: a replaced library (tests, a new engine) knows none
// of them.
const engine::MetaFeatures*& ChoiceOwner() {
    static const engine::MetaFeatures* owner = nullptr;
    return owner;
}
// Must run before the choices are read or extended. The library is recognised by its address, and
// the owner starts out null, so the first call also clears and records it. Subscriptions are
// dropped without unsubscribing: their ids came from skins of the former library and mean nothing
// in the current one.
void ForgetStaleChoices() {
    engine::MetaFeatures& meta = engine::Platform().meta();
    if (ChoiceOwner() == &meta) return;
    ChoiceOwner() = &meta;
    DailyRewardUnlockableAsset::SelectedAssets().clear();
    Subscriptions().clear();
}
}  // namespace

std::string FormatIndexed(std::string format, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted text; otherwise an argument that contains its own
        // mark would be replaced for ever.
        for (size_t at = format.find(mark); at != std::string::npos; at = format.find(mark, at + args[i].size()))
            format.replace(at, mark.size(), args[i]);
    }
    return format;
}

// --- DailyRewardData

engine::AssetPath DailyRewardData::GetIcon(int, int) const { return icon; }
bool DailyRewardData::CanBeDoubled(int, int) const { return canBeDoubled; }

IDailyReward* DailyRewardData::InstantiateButton(const engine::AssetPath& prefab, int set, int day,
                                                 engine::Transform* parent) {
    if (prefab.path.empty()) {
        engine::Log::Error("{} '{}': no button template", Type().name, gameObject()->name());
        return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(std::string_view(prefab.path), parent);
    auto* button = go ? go->GetComponent<UIDailyRewardBase>() : nullptr;
    if (!button) {
        engine::Log::Error("{} '{}': template '{}' has no day button", Type().name, gameObject()->name(), prefab.path);
        // Without this the useless instance would stay under the parent.
        if (go) engine::Destroy(go);
        return nullptr;
    }
    // Init comes before the return, so a caller that gets a button gets one already bound to its
    // reward, set and day.
    button->Init(this, set, day);
    return button;
}

// --- DailyRewardCurrency

engine::AssetPath DailyRewardCurrency::GetIcon(int, int) const {
    // The reward's own icon wins over the currency's; with neither, the path is empty.
    if (!icon.path.empty()) return icon;
    const CurrencyAsset* c = currency.Get();
    return c ? c->icon : engine::AssetPath{};
}

int DailyRewardCurrency::GetAmount(int set, int day) const {
    const IDailyRewardsConfig* config = Config();
    return config ? config->GetCurrencyAmountForDay(set, day) : 0;
}

void DailyRewardCurrency::OnClaimed(int set, int day, bool isDoubled, engine::Object* source) {
    // A configured 250 pays 500 when doubled. A day without a configured amount gives 0, which is
    // still passed on.
    const int amount = GetAmount(set, day) * (isDoubled ? 2 : 1);
    Pay(rewardHandler, source, currency.Get(), amount);
}

// --- DailyRewardUnlockableAsset

engine::UnlockableAsset& UnlockableAssetEntry::Asset() const {
    engine::UnlockableAsset& asset = engine::Platform().meta().Asset(id);
    // The library names a new asset by its id until told otherwise.
    if (!displayName.empty() && (asset.displayName.empty() || asset.displayName == asset.id))
        asset.displayName = displayName;
    // Icon and colour are filled in as a pair, so an icon the library already has keeps its own
    // colour.
    if (asset.icon.path.empty()) {
        asset.icon = icon;
        asset.iconColor = iconColor;
    }
    return asset;
}

std::map<DailyRewardUnlockableAsset::Position, std::string>& DailyRewardUnlockableAsset::SelectedAssets() {
    static std::map<Position, std::string> selected;
    return selected;
}

engine::Event<DailyRewardUnlockableAsset::Position, engine::UnlockableAsset&>& DailyRewardUnlockableAsset::AssetUnlocked() {
    static engine::Event<Position, engine::UnlockableAsset&> e;
    return e;
}

// An empty result means no choice is saved, which Initialize takes as the cue to look for one.
std::string DailyRewardUnlockableAsset::GetSelectedAssetId(int set, int day) {
    return PlayerPrefs::GetString(FormatIndexed(kSelectedKey, {std::to_string(set), std::to_string(day)}), "");
}

void DailyRewardUnlockableAsset::SetSelectedAssetId(int set, int day, const std::string& id) {
    PlayerPrefs::SetString(FormatIndexed(kSelectedKey, {std::to_string(set), std::to_string(day)}), id);
}

// Keeps at most one subscription per position: the old one is removed before a new one is made,
// since Initialize may run again for the same day. A null asset just ends the watch.
void DailyRewardUnlockableAsset::Watch(const Position& at, engine::UnlockableAsset* asset) {
    auto& subs = Subscriptions();
    if (auto it = subs.find(at); it != subs.end()) {
        if (engine::UnlockableAsset* old = engine::Platform().meta().FindAsset(it->second.assetId))
            old->unlockedStatusChanged.Unsubscribe(it->second.id);
        subs.erase(it);
    }
    if (!asset) return;
    subs[at] = {asset->id, asset->unlockedStatusChanged.SubscribeForever(&DailyRewardUnlockableAsset::OnUnlockedStatusChanged)};
}

// Settles the skin of one day. A saved choice that is still in the pool is restored; failing that,
// a choice made earlier in this run stands; failing that, a random skin is drawn from those still
// locked and not promised to another day.
void DailyRewardUnlockableAsset::Initialize(int set, int day) {
    ForgetStaleChoices();
    const Position at{set, day};
    auto& selected = SelectedAssets();
    const std::string stored = GetSelectedAssetId(set, day);
    if (!stored.empty()) {
        engine::UnlockableAsset* found = nullptr;
        for (const UnlockableAssetEntry& entry : unlockableAssetsPool)
            if (entry.id == stored) {
                found = &entry.Asset();
                break;
            }
        Watch(at, found);
        // A saved id that has left the pool becomes an empty entry, which lets the draw below
        // replace it. A skin that is found stays the choice even when already unlocked, so a
        // claimed day goes on showing the skin it gave.
        selected[at] = found ? found->id : std::string();
    }
    if (auto it = selected.find(at); it != selected.end() && !it->second.empty()) return;

    std::vector<engine::UnlockableAsset*> candidates;
    for (const UnlockableAssetEntry& entry : unlockableAssetsPool) {
        engine::UnlockableAsset& asset = entry.Asset();
        if (asset.IsUnlocked()) continue;
        bool taken = false;
        // Two days must not promise the same skin; this day's own entry doesn't count. With A
        // unlocked and B chosen for (1, 3), a pool of A, B and C leaves just C for (1, 7). The map
        // holds only days initialised so far, so the outcome depends on their order.
        for (const auto& [pos, chosen] : selected) taken = taken || (pos != at && chosen == entry.id);
        if (!taken) candidates.push_back(&asset);
    }
    // An empty list has no index to draw, so this test must come first. The empty entry makes the
    // day pay currency, and as nothing is saved, the next Initialize tries the pool again.
    if (candidates.empty()) {
        selected[at] = std::string();
        return;
    }
    engine::UnlockableAsset* pick =
        candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    Watch(at, pick);
    // Saved as well as kept in the map, so the day offers the same skin after a restart.
    SetSelectedAssetId(set, day, pick->id);
    selected[at] = pick->id;
}

// Null when skins are switched off, the day has no choice or the library doesn't know the id.
// Callers take each of these as a day that pays currency.
engine::UnlockableAsset* DailyRewardUnlockableAsset::GetUnlockableAsset(int set, int day) const {
    const IDailyRewardsConfig* config = Config();
    if (!config || !config->AllowSkinReward(set, day)) return nullptr;
    ForgetStaleChoices();
    auto it = SelectedAssets().find({set, day});
    if (it == SelectedAssets().end() || it->second.empty()) return nullptr;
    return engine::Platform().meta().FindAsset(it->second);
}

// An unlocked skin can't be given again, so it counts like no skin. The answer therefore flips
// once the skin is unlocked, be it by this claim or elsewhere.
bool DailyRewardUnlockableAsset::ShouldUseFallbackCurrency(int set, int day) const {
    const engine::UnlockableAsset* skin = GetUnlockableAsset(set, day);
    return !skin || skin->IsUnlocked();
}

// A skin can't be granted twice over, so doubling is offered only while the day would pay
// currency.
bool DailyRewardUnlockableAsset::CanBeDoubled(int set, int day) const { return ShouldUseFallbackCurrency(set, day); }

int DailyRewardUnlockableAsset::GetFallbackCurrencyAmount(int set, int day) const {
    if (!useAmountFromConfig) return amount;
    const IDailyRewardsConfig* config = Config();
    return config ? config->GetCurrencyAmountForDay(set, day) : 0;
}

engine::AssetPath DailyRewardUnlockableAsset::CurrencyIcon() const {
    const CurrencyAsset* c = currency.Get();
    return c ? c->icon : engine::AssetPath{};
}

engine::AssetPath DailyRewardUnlockableAsset::GetIcon(int set, int day) const {
    const engine::UnlockableAsset* skin = GetUnlockableAsset(set, day);
    const DailyRewardsManager* m = DailyRewardsManager::Instance();
    const bool claimed = m && m->IsRewardClaimed(set, day);
    // Claiming unlocks the skin, so the unlocked state alone would turn a claimed day's icon into
    // the currency's. A skin unlocked before the claim does show the currency, as that is what the
    // day will pay.
    if (skin && (claimed || !skin->IsUnlocked())) return skin->icon;
    return CurrencyIcon();
}

void DailyRewardUnlockableAsset::OnClaimed(int set, int day, bool isDoubled, engine::Object* source) {
    if (!ShouldUseFallbackCurrency(set, day)) {
        // The result needs no null test: the check above has just established that a locked skin
        // exists.
        GetUnlockableAsset(set, day)->Unlock(false, false);
        return;
    }
    const int paid = GetFallbackCurrencyAmount(set, day) * (isDoubled ? 2 : 1);
    Pay(currencyRewardHandler, source, currency.Get(), paid);
}

void DailyRewardUnlockableAsset::OnUnlockedStatusChanged(bool) {
    engine::MetaFeatures& meta = engine::Platform().meta();
    for (const auto& [at, id] : SelectedAssets()) {
        engine::UnlockableAsset* skin = id.empty() ? nullptr : meta.FindAsset(id);
        if (skin && skin->IsUnlocked()) {
            AssetUnlocked().Raise(at, *skin);
            return;
        }
    }
}

// Unsubscribing needs the recorded ids, so it comes before the maps are cleared. Recording the
// current library as owner keeps ForgetStaleChoices from clearing again at its next call.
void DailyRewardUnlockableAsset::ResetListOnPlay() {
    for (const auto& [at, w] : Subscriptions())
        if (engine::UnlockableAsset* a = engine::Platform().meta().FindAsset(w.assetId))
            a->unlockedStatusChanged.Unsubscribe(w.id);
    Subscriptions().clear();
    SelectedAssets().clear();
    ChoiceOwner() = &engine::Platform().meta();
}

// --- payouts

engine::CurrencyRewardHandler* FindCurrencyRewardHandler(const std::string& name) {
    // One instance serves all rewards and lives until the program ends; callers must not delete
    // it.
    static SendCurrencyToPlayerStats toPlayerStats;
    if (name.empty()) return nullptr;
    if (name == SendCurrencyToPlayerStats::kName) return &toPlayerStats;
    engine::Log::Error("Daily reward: unknown currency reward handler '{}'", name);
    return nullptr;
}

void SendCurrencyToPlayerStats::Get(engine::Object* source, engine::CurrencyDefinition& currency, int amount) {
    // The source may be a game object or one of its components; both lead to the object that is
    // searched for a sender. A null source fails both casts and goes on to the direct payout.
    engine::GameObject* go = dynamic_cast<engine::GameObject*>(source);
    if (auto* component = dynamic_cast<engine::Component*>(source)) go = component->gameObject();
    if (UISendToPlayerStats* sender = go ? go->GetComponent<UISendToPlayerStats>() : nullptr) {
        // The sender takes over the whole payout, so returning here keeps the amount from also
        // being added directly.
        sender->Send(currency, amount);
        return;
    }
    // Nothing reads the definition's own value: the payout goes where the player can spend it.
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats) {
        engine::Log::Warning("Daily reward: no PlayerStats; {} {} not paid", amount, currency.label);
        return;
    }
    if (currency.label == "Money") stats->AddMoney(amount);
    else if (currency.label == "Gear") stats->AddBladeCurrency(amount);
    else engine::Log::Error("Daily reward: currency '{}' has no wallet; {} not paid", currency.label, amount);
}

void PackageInfo_DailyRewards::RuntimeRegister(engine::MetaFeatures& meta) {
    // Makes repeated registration harmless, as each manager's Init comes through here, even
    // against a library that already has the package.
    if (meta.FindPackage(Id)) return;
    meta.RegisterPackage({Id, DisplayName, AnalyticsName, Version});
}

}  // namespace VurnGames::Internal::Orvane

TY_REGISTER(UISendToPlayerStats);

void UISendToPlayerStats::Send(const engine::CurrencyDefinition& currency, int amount) {
    // An unset start position falls back to this component's own transform, so the start is usable
    // either way.
    engine::Transform* start = startPosition.Get() ? startPosition.Get() : transform();
    if (currency.label == "Money") {
        if (MoneyUI* money = MoneyUI::Instance())
            money->GenerateItems(amount, start, start, "reward", "daily_reward", 1, 1, ResourceFlowReason::progression);
    } else if (currency.label == "Gear") {
        if (BladeCurrencyUI* gears = BladeCurrencyUI::Instance())
            gears->GenerateItems(amount, start->position(), start->position(), "reward", "daily_reward", 1, 1,
                                 ResourceFlowReason::progression);
    }
}
