/*
 * Tracks which day of which reward set the player may claim, and moves on as calendar days pass.
 * Init restores the progress from PlayerPrefs, and Refresh then applies the day rules in
 * CheckReward and publishes the current set. ClaimReward pays and sets a flag; the step to the
 * next day waits until a later date is seen by OnEnable or by the check in Update. The week must
 * be set before the day, because the day setter measures its value against the current set. The
 * config's arithmetic over sets and days is here too.
 */
#include "game/progression/dailyrewards/DailyRewardsManager.h"

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/foundation/PlayerStats.h"


// With a first set of 7 rewards, set 2 day 3 gives 3 + 7 = 10. Sets that are null or beyond the
// list add nothing.
int DailyRewardsConfig::GetTotalDays(int set, int day) const {
    int total = day;
    for (int s = 1; s < set && s <= static_cast<int>(rewardsSets.size()); ++s)
        if (const auto* rewards = rewardsSets[static_cast<size_t>(s - 1)].Get()) total += rewards->Count();
    return total;
}

int DailyRewardsConfig::GetCurrencyAmountForDay(int set, int day) const {
    // The total counts from 1 and the array from 0, so a total of 10 reads index 9.
    const int index = GetTotalDays(set, day) - 1;
    if (index < 0 || index >= static_cast<int>(currencyAmountForDays.size())) return 0;
    return currencyAmountForDays[static_cast<size_t>(index)];
}

namespace VurnGames::Internal::Orvane {

TY_REGISTER(DailyRewardsManager);

std::string DailyRewardsManager::ClaimedKey(int set, int day) {
    return FormatIndexed(kClaimedKey, {std::to_string(set), std::to_string(day)});
}

bool DailyRewardsManager::IsEnabled() const {
    const PlayerStats* stats = PlayerStats::Instance();
    // Without PlayerStats the player counts as level 1, which passes only if the start level is 1
    // or lower.
    const int level = stats ? stats->Level() : 1;
    return config.Enabled() && !config.RewardsSets().empty() && level >= config.StartAtLevel();
}

// Sets are played in order, so without looping only the last one is searched for an unclaimed day.
// A last set that is null has none.
bool DailyRewardsManager::HasMoreRewards() const {
    if (config.LoopLastRewardsSet()) return true;
    const auto& sets = config.RewardsSets();
    if (sets.empty()) return false;
    const DailyRewardsSet* last = sets.back().Get();
    const int setNumber = static_cast<int>(sets.size());
    for (int d = 1; last && d <= last->Count(); ++d)
        if (!IsRewardClaimed(setNumber, d)) return true;
    return false;
}

void DailyRewardsManager::SetCurrentDailyRewardDayToClaim(int value) {
    _currentDailyRewardDayToClaim = value;
    const DailyRewardsSet* set = GetCurrentDailyRewardsSet();
    // Stepping past the end rolls over: in a set of 7, a value of 8 becomes day 1 of the next
    // week, while 7 stays. The week may grow beyond the number of sets, as
    // GetCurrentDailyRewardsSet then stays on the last one.
    if (set && set->Count() < value) {
        _currentDailyRewardDayToClaim = 1;
        SetCurrentDailyRewardsWeek(CurrentDailyRewardsWeek() + 1);
        if (config.LoopLastRewardsSet()) ResetRewards();
    }
    PlayerPrefs::SetInt(kDayToClaimKey, _currentDailyRewardDayToClaim);
    // Raised after saving, and also when the value is unchanged, so listeners see the day after
    // any roll-over.
    CurrentDailyRewardDayToClaimChanged.Raise(_currentDailyRewardDayToClaim);
}

void DailyRewardsManager::SetCurrentDailyRewardsWeek(int value) {
    _currentDailyRewardsWeek = value;
    PlayerPrefs::SetInt(kWeekKey, value);
}

bool DailyRewardsManager::CanIncrementDailyReward() const { return PlayerPrefs::GetInt(kCanIncrementKey, 0) == 1; }
void DailyRewardsManager::SetCanIncrementDailyReward(bool value) { PlayerPrefs::SetInt(kCanIncrementKey, value ? 1 : 0); }
// -1 stands for no claim yet, or none since the streak was broken.
int DailyRewardsManager::LastDayDailyRewardClaimed() const { return PlayerPrefs::GetInt(kLastDayKey, -1); }
void DailyRewardsManager::SetLastDayDailyRewardClaimed(int value) { PlayerPrefs::SetInt(kLastDayKey, value); }
int DailyRewardsManager::ConsecutiveDaysClaimed() const { return PlayerPrefs::GetInt(kConsecutiveKey, 0); }
void DailyRewardsManager::SetConsecutiveDaysClaimed(int value) { PlayerPrefs::SetInt(kConsecutiveKey, value); }

DailyRewardsSet* DailyRewardsManager::GetCurrentDailyRewardsSet() const {
    const auto& sets = config.RewardsSets();
    // The week is tested before the subtraction below, since 0 - 1 would wrap round in an unsigned
    // index. With 3 sets, week 5 is cut to 3 and reads index 2.
    if (sets.empty() || _currentDailyRewardsWeek <= 0) return nullptr;
    const size_t index = std::min(static_cast<size_t>(_currentDailyRewardsWeek), sets.size()) - 1;
    return sets[index].Get();
}

// Writes 0 rather than removing the keys, so InitRewards finds them present and leaves them alone.
void DailyRewardsManager::ResetRewards() {
    PlayerPrefs::Batch batch;  // every day's key: one write
    const auto& sets = config.RewardsSets();
    for (size_t s = 0; s < sets.size(); ++s)
        if (const DailyRewardsSet* set = sets[s].Get())
            for (int d = 1; d <= set->Count(); ++d) PlayerPrefs::SetInt(ClaimedKey(static_cast<int>(s) + 1, d), 0);
}

// Takes a set and a day counted from 1. Null for either out of range, for a null set or for an
// empty slot; ClaimReward accepts that null and claims nothing.
DailyRewardData* DailyRewardsManager::GetReward(int set, int day) const {
    const auto& sets = config.RewardsSets();
    if (set < 1 || set > static_cast<int>(sets.size())) return nullptr;
    const DailyRewardsSet* rewards = sets[static_cast<size_t>(set - 1)].Get();
    if (!rewards || day < 1 || day > rewards->Count()) return nullptr;
    return rewards->Rewards()[static_cast<size_t>(day - 1)].Get();
}

bool DailyRewardsManager::IsRewardClaimed(int set, int day) const { return PlayerPrefs::GetInt(ClaimedKey(set, day), 0) == 1; }

void DailyRewardsManager::ClaimReward(DailyRewardData* reward, int set, int day, bool isDoubled, engine::Object* source) {
    if (!reward) {
        engine::Log::Warning("DailyRewardsManager: no reward for set {} day {}; nothing claimed", set, day);
        return;
    }
    engine::MetaFeatures& meta = engine::Platform().meta();
    const int today = meta.TotalDays();
    // Read before the new date is stored, as the streak below compares the two.
    const int last = LastDayDailyRewardClaimed();
    // Marked before the payout, so whatever the payout sets off, such as an icon refresh on
    // unlocking a skin, already sees the day as claimed.
    PlayerPrefs::SetInt(ClaimedKey(set, day), 1);
    reward->OnClaimed(set, day, isDoubled, source);
    // With the last claim on day 10, a claim on day 11 extends the streak, while one on day 13 is
    // a gap of 3 and starts again at 1.
    if (last == -1 || today - last > 1) SetConsecutiveDaysClaimed(1);
    else SetConsecutiveDaysClaimed(ConsecutiveDaysClaimed() + 1);
    SetLastDayDailyRewardClaimed(today);
    // Lets CheckReward move to the next day, but not before the date has passed today.
    SetCanIncrementDailyReward(true);
    RewardClaimed.Raise(reward, set, day);
    const PlayerStats* stats = PlayerStats::Instance();
    const int level = stats ? stats->Level() : meta.currentLevel();
    engine::Platform().analytics().Design(
        FormatIndexed("DailyRewards:Claimed:{0}_{1}_{2}:Level_{3}",
                                  {std::to_string(day), std::to_string(ConsecutiveDaysClaimed()),
                                   std::to_string(LastDayDailyRewardClaimed()), std::to_string(level)}),
        0);
}

void DailyRewardsManager::Init() {
    // A second manager removes its own object and leaves the first in charge. One already being
    // destroyed doesn't count, so its successor can take over.
    if (DailyRewardsManager* live = instance_.Get(); live && live != this && !live->IsDestroyPending()) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::MetaFeatures& meta = engine::Platform().meta();
    PackageInfo_DailyRewards::RuntimeRegister(meta);
    meta.PackageInstalled(PackageInfo_DailyRewards::Id);
    // Reported before the early return below, so the library also learns that the package is off.
    meta.PackageEnabled(PackageInfo_DailyRewards::Id, config.Enabled());
    if (!config.Enabled()) {
        SetEnabled(false);
        return;
    }
    if (config.RewardsSets().empty()) {
        // The day-to-claim rules read the current set: without one there is nothing to run.
        engine::Log::Error("DailyRewardsManager '{}': enabled without a reward set; daily rewards are off",
                           gameObject()->name());
        SetEnabled(false);
        return;
    }
    // Gives each day its claimed mark before the setters run, as they may reset those marks on a
    // roll-over.
    InitRewards();
    SetCurrentDailyRewardsWeek(PlayerPrefs::HasKey(kWeekKey) ? PlayerPrefs::GetInt(kWeekKey, 1) : 1);
    SetCurrentDailyRewardDayToClaim(PlayerPrefs::HasKey(kDayToClaimKey) ? PlayerPrefs::GetInt(kDayToClaimKey, 1) : 1);
    Refresh();
}

void DailyRewardsManager::InitRewards() {
    PlayerPrefs::Batch batch;  // every day's key: one write
    const auto& sets = config.RewardsSets();
    // All sets are initialised before any reward is asked whether it can be claimed.
    for (const auto& ref : sets)
        if (DailyRewardsSet* set = ref.Get()) set->Init();
    for (size_t s = 0; s < sets.size(); ++s) {
        const DailyRewardsSet* set = sets[s].Get();
        for (int d = 1; set && d <= set->Count(); ++d) {
            const int setNumber = static_cast<int>(s) + 1;
            const std::string key = ClaimedKey(setNumber, d);
            // An existing mark is the player's progress and must survive a restart.
            if (PlayerPrefs::HasKey(key)) continue;
            const DailyRewardData* reward = set->Rewards()[static_cast<size_t>(d - 1)].Get();
            // An empty slot or an unclaimable day starts as claimed, so it isn't counted as a
            // reward still to come.
            PlayerPrefs::SetInt(key, reward && reward->CanBeClaimed(setNumber, d) ? 0 : 1);
        }
    }
}

void DailyRewardsManager::Publish() {
    engine::SharedValues& shared = engine::Platform().meta().shared();
    shared.Value<engine::Ref<DailyRewardsSet>>(currentRewards).Set(engine::Ref<DailyRewardsSet>(GetCurrentDailyRewardsSet()));
    // Raised after the value is set, so listeners that read the set on the signal get the new one.
    shared.Signal(onCurrentRewardsStateChanged).Raise();
}

void DailyRewardsManager::CheckReward() {
    const int today = engine::Platform().meta().TotalDays();
    if (LastDayDailyRewardClaimed() == -1) return;
    // Day 10 to day 11 is a gap of 1 and keeps the streak; day 12 breaks it.
    if (config.ConsecutiveRewards() && today - LastDayDailyRewardClaimed() > 1) {
        SetLastDayDailyRewardClaimed(-1);
        SetConsecutiveDaysClaimed(1);
        ResetRewards();
        SetCurrentDailyRewardDayToClaim(1);
        // Needed for the test below: -1 is less than today, so a flag left on would push the
        // player straight on to day 2.
        SetCanIncrementDailyReward(false);
        Publish();
    }
    // Moves on by one day however long ago the claim was. Clearing the flag keeps further
    // refreshes from moving on again before the next claim.
    if (LastDayDailyRewardClaimed() < today && CanIncrementDailyReward()) {
        SetCurrentDailyRewardDayToClaim(CurrentDailyRewardDayToClaim() + 1);
        SetCanIncrementDailyReward(false);
    }
}

void DailyRewardsManager::Refresh() {
    CheckReward();
    Publish();
}

void DailyRewardsManager::Awake() { Init(); }

void DailyRewardsManager::OnEnable() {
    // Keeps out a duplicate that Init has turned away and a manager without sets.
    if (instance_.Get() != this || config.RewardsSets().empty()) return;
    Refresh();
    engine::MetaFeatures& meta = engine::Platform().meta();
    _previousWeek = meta.CurrentWeek();
    _previousDay = meta.CurrentDay();
}

void DailyRewardsManager::Update() {
    // Unscaled time keeps the check running while the game is paused or slowed; the date is
    // compared about once a second.
    _timeSinceLastCheck += engine::Time::unscaledDeltaTime();
    if (_timeSinceLastCheck < 1.0f) return;
    _timeSinceLastCheck = 0;
    engine::MetaFeatures& meta = engine::Platform().meta();
    const int week = meta.CurrentWeek(), day = meta.CurrentDay();
    if (week == _previousWeek && day == _previousDay) return;
    Refresh();
    _previousWeek = week;
    _previousDay = day;
}

void DailyRewardsManager::OnDestroy() {
    // A duplicate destroyed by Init must not clear the reference to the manager in charge.
    if (instance_.Get() == this) instance_.Reset();
}

}  // namespace VurnGames::Internal::Orvane
