/*
 * Turns a reward, set and day into a button's label, icon and state. Init stores them and ends in
 * Refresh, which compares the button's day with the manager's current day to choose colours,
 * interactivity and one of three states; each state fires its bound calls, and may switch between
 * visible and hidden content. Refresh runs again after a claim and when the current day changes.
 * The amount and skin kinds fill their own texts in OnRewardSet, and the skin kind repeats Init
 * when an asset is unlocked.
 */
#include "game/progression/dailyrewards/DailyRewardButtons.h"

#include "game/foundation/Extensions.h"
#include "game/progression/dailyrewards/DailyRewardsManager.h"

namespace VurnGames::Internal::Orvane {

TY_REGISTER(UIDailyRewardDefault);
TY_REGISTER(UIDailyRewardWithAmount);
TY_REGISTER(UIDailyRewardUnlockableAsset);

namespace {
void SetShown(const engine::Ref<engine::GameObject>& ref, bool shown) {
    if (engine::GameObject* go = ref.Get()) go->SetActive(shown);
}
void SetShown(const engine::Ref<engine::Text>& ref, bool shown) {
    if (engine::Text* t = ref.Get()) t->gameObject()->SetActive(shown);
}
}  // namespace

bool UIDailyRewardBase::IsClaimed() const {
    const DailyRewardsManager* m = DailyRewardsManager::Instance();
    return m && m->IsRewardClaimed(set_, day_);
}

bool UIDailyRewardBase::CanBeDoubled() const {
    const DailyRewardData* data = RewardData();
    return data && data->CanBeDoubled(set_, day_);
}

void UIDailyRewardBase::Init(DailyRewardData* rewardData, int set, int day) {
    // Init may run many times through ReInit, so a non-zero id stops a second subscription.
    if (DailyRewardsManager* m = DailyRewardsManager::Instance(); m && !dayChangedSubscription_)
        dayChangedSubscription_ = m->CurrentDailyRewardDayToClaimChanged.Subscribe(
            this, &UIDailyRewardBase::DailyRewardsManagerOnCurrentDailyRewardDayToClaimChanged);
    // The order matters: SetReward looks up icons and amounts by the stored set and day, and
    // Refresh reads all three.
    set_ = set;
    SetDay(day);
    SetReward(rewardData);
    Refresh();
}

void UIDailyRewardBase::Claim(bool isDoubled) {
    if (DailyRewardsManager* m = DailyRewardsManager::Instance()) m->ClaimReward(RewardData(), set_, day_, isDoubled, this);
    // Refreshing before the event is raised means listeners find the button already showing its
    // new state.
    Refresh();
    claimed_.Raise(RewardData());
}

void UIDailyRewardBase::OnDestroy() {
    // The manager may be gone before the button at teardown; then there is nothing to unsubscribe
    // from and only the id is cleared.
    if (DailyRewardsManager* m = DailyRewardsManager::Instance(); m && dayChangedSubscription_)
        m->CurrentDailyRewardDayToClaimChanged.Unsubscribe(dayChangedSubscription_);
    dayChangedSubscription_ = 0;
}

void UIDailyRewardBase::OnEnable() {
    if (IsClaimed()) StateClaimed();
    else if (!Interactable) StateNotClaimable();
    else StateClaimable();
    // SetInteractable skips the animator while the button is inactive, so the parameter is brought
    // up to date here.
    if (engine::Animator* a = buttonAnim.Get()) a->SetBool("Claimable", IsClaimable());
    Raise(onEnabled);
}

void UIDailyRewardBase::DailyRewardsManagerOnCurrentDailyRewardDayToClaimChanged(int) { Refresh(); }

void UIDailyRewardBase::SetReward(DailyRewardData* rewardData) {
    reward_ = rewardData;
    // A null reward is stored but leaves the icons alone; Refresh then changes no state and only
    // raises the updated event.
    if (!rewardData) return;
    const engine::AssetPath icon = rewardData->GetIcon(set_, day_);
    for (auto& ref : icons)
        if (engine::Image* i = ref.Get()) i->sprite = icon;
}

void UIDailyRewardBase::SetDay(int day) {
    day_ = day;
    const DayTextFormatData* own = GetDayFormat(day);
    // A format listed for exactly this day beats the default, so day 3 without its own entry reads
    // "Day 3".
    const std::string label = FormatIndexed(own ? own->format : dayTextFormat, {std::to_string(day)});
    for (auto& ref : dayTexts)
        if (engine::Text* t = ref.Get()) t->text = label;
}

const DayTextFormatData* UIDailyRewardBase::GetDayFormat(int day) const {
    for (const auto& f : dayTextFormats)
        if (f.day == day) return &f;
    return nullptr;
}

void UIDailyRewardBase::Refresh() {
    if (RewardData()) {
        const DailyRewardsManager* m = DailyRewardsManager::Instance();
        // Without a manager day 1 counts as today. With today at 3, day 4 is not claimable yet,
        // day 3 is claimable if unclaimed, and an unclaimed day 2 keeps the not-claimed colour but
        // can't be pressed.
        const int today = m ? m->CurrentDailyRewardDayToClaim() : 1;
        const bool claimed = IsClaimed();
        engine::Image* bg = background.Get();
        if (day_ > today) {
            if (bg) {
                bg->color = notClaimableColor;
                if (!notClaimableSprite.path.empty()) bg->sprite = notClaimableSprite;
            }
            SetInteractable(false);
            if (!claimed) StateNotClaimable();
        } else {
            if (bg) {
                bg->color = claimed ? claimedColor : notClaimedColor;
                if (!claimedSprite.path.empty()) bg->sprite = claimedSprite;
            }
            SetInteractable(!claimed && day_ == today);
            if (!claimed) {
                if (Interactable) StateClaimable();
                else StateNotClaimable();
            }
        }
        // Placed after both branches so that a claimed day shows as claimed even if it lies later
        // than today.
        if (claimed) StateClaimed();
    }
    updated_.Raise();
}

void UIDailyRewardBase::SetInteractable(bool value) {
    Interactable = value;
    if (engine::Animator* a = buttonAnim.Get(); a && gameObject()->activeInHierarchy()) a->SetBool("Claimable", value);
}

void UIDailyRewardBase::ShowContent(bool content) {
    SetShown(visibleContent, content);
    SetShown(hiddenContent, !content);
}

void UIDailyRewardBase::StateClaimed() {
    ShowContent(true);
    Raise(onClaimed);
}

void UIDailyRewardBase::StateClaimable() {
    ShowContent(true);
    Raise(onClaimable);
}

void UIDailyRewardBase::StateNotClaimable() {
    const DailyRewardsManager* m = DailyRewardsManager::Instance();
    if (m) {
        const IDailyRewardsConfig& config = m->Config();
        const int today = m->CurrentDailyRewardDayToClaim();
        // Every seventh day follows the weekly setting alone, even when it is tomorrow. With today
        // at 3, day 4 is shown if the next day may be previewed, while day 5 depends on the
        // between-days setting. Without a manager the content stays as it was, but the calls still
        // fire.
        if (day_ % 7 != 0) {
            if (config.ShowRewardNextDay() && day_ == today + 1) ShowContent(true);
            else ShowContent(!config.HideRewardBetweenDays());
        } else {
            ShowContent(!config.HideWeeklyReward());
        }
    }
    Raise(onNotClaimable);
}

void UIDailyRewardBase::Raise(const std::vector<engine::BoundCall>& calls) {
    for (const auto& call : calls) call.Invoke();
}

// --- kinds

void UIDailyRewardWithAmount::OnRewardSet(DailyRewardDataWithAmount* data) {
    const std::string amount = std::to_string(data->GetAmount(Set(), Day()));
    for (auto& ref : rewardAmountTexts)
        if (engine::Text* t = ref.Get()) t->text = amount;
}

void UIDailyRewardUnlockableAsset::Init(DailyRewardData* rewardData, int set, int day) {
    if (auto* skinReward = dynamic_cast<DailyRewardUnlockableAsset*>(rewardData)) {
        // The old subscription is dropped first, so repeated Init calls leave just one.
        if (assetUnlockedSubscription_) DailyRewardUnlockableAsset::AssetUnlocked().Unsubscribe(assetUnlockedSubscription_);
        assetUnlockedSubscription_ = DailyRewardUnlockableAsset::AssetUnlocked().Subscribe(
            this, &UIDailyRewardUnlockableAsset::DailyRewardUnlockableAssetOnAssetUnlocked);
        // Must precede the base Init, which reaches OnRewardSet and there asks the reward about
        // this set and day.
        skinReward->Initialize(set, day);
    }
    UIDailyRewardBase::Init(rewardData, set, day);
}

void UIDailyRewardUnlockableAsset::OnDestroy() {
    // The event is process-wide: it must not reach a destroyed button.
    if (assetUnlockedSubscription_) DailyRewardUnlockableAsset::AssetUnlocked().Unsubscribe(assetUnlockedSubscription_);
    assetUnlockedSubscription_ = 0;
    UIDailyRewardBase::OnDestroy();
}

void UIDailyRewardUnlockableAsset::DailyRewardUnlockableAssetOnAssetUnlocked(DailyRewardUnlockableAsset::Position,
                                                                             engine::UnlockableAsset&) {
    // Runs for an unlock of any asset, so the choice between skin and fallback currency is made
    // afresh.
    Init(RewardData(), Set(), Day());
}

void UIDailyRewardUnlockableAsset::OnRewardSet(DailyRewardUnlockableAsset* data) {
    if (data->ShouldUseFallbackCurrency(Set(), Day())) {
        // Both branches set the visibility of both kinds of text, because a later Init may switch
        // the button from one to the other.
        for (auto& ref : skinNameTexts) SetShown(ref, false);
        SetShown(fallbackCurrencyRewardAmountText, true);
        if (engine::Text* t = fallbackCurrencyRewardAmountText.Get())
            t->text = std::to_string(data->GetFallbackCurrencyAmount(Set(), Day()));
        return;
    }
    const engine::UnlockableAsset* skin = data->GetUnlockableAsset(Set(), Day());
    for (auto& ref : skinNameTexts) {
        SetShown(ref, true);
        if (engine::Text* t = ref.Get()) t->text = skin->displayName;
    }
    for (auto& ref : icons)
        if (engine::Image* i = ref.Get()) i->color = skin->iconColor;
    SetShown(fallbackCurrencyRewardAmountText, false);
}

}  // namespace VurnGames::Internal::Orvane
