/*
 * Declares a component that other code reaches through Instance() and asks which set and day can
 * be claimed. The reward sets come from the config member, while the current position is held in
 * the day and week fields behind getters and setters. The rest of the game hears about progress in
 * two ways: through the two events on this object, and through a named value and signal in the
 * shared store. UIDailyRewardsPanel listens to the shared store, reads the week and the sets from
 * here, and builds its buttons from them.
 */
#pragma once
// The daily reward cycle: which day of which set is claimable, kept in the preference store.
// A claim advances the cycle on a later calendar day; a missed day restarts the set (when the
// configuration says so); a finished set moves on to the next one.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/progression/dailyrewards/DailyRewardData.h"
#include "game/progression/dailyrewards/DailyRewardsConfig.h"

namespace VurnGames::Internal::Orvane {

class DailyRewardsManager : public engine::Component {
public:
    static constexpr const char* kDayToClaimKey = "CurrentDailyRewardDayToClaim";
    static constexpr const char* kWeekKey = "CurrentDailyRewardWeek";
    static constexpr const char* kClaimedKey = "DailyReward_{0}_{1}_Claimed";
    static constexpr const char* kCanIncrementKey = "CanIncrementDailyReward";
    static constexpr const char* kLastDayKey = "LastDayDailyRewardClaimed";
    static constexpr const char* kConsecutiveKey = "DailyRewards_ConsecutiveDaysClaimed";
    // Names in the meta library's shared store.
    static constexpr const char* kCurrentRewardsValue = "DailyRewards/CurrentRewards";
    static constexpr const char* kStateChangedSignal = "DailyRewards/StateChanged";

    int _previousWeek = 0, _previousDay = 0;
    float _timeSinceLastCheck = 0;
    DailyRewardsConfig config;
    // Described fields, so object data can replace the default names; the panel's two matching
    // fields must then get the same values.
    std::string currentRewards = kCurrentRewardsValue;
    std::string onCurrentRewardsStateChanged = kStateChangedSignal;
    // Days count from 1, as the panel does when it passes index 0 of a set as day 1.
    int _currentDailyRewardDayToClaim = 1;
    engine::Event<int> CurrentDailyRewardDayToClaimChanged;
    engine::Event<DailyRewardData*, int, int> RewardClaimed;
    // The number may exceed the count of configured sets, and the panel caps it when it numbers
    // its buttons.
    int _currentDailyRewardsWeek = 1;

    static void Describe(engine::TypeBuilder<DailyRewardsManager>& t) {
        t.Field("config", &DailyRewardsManager::config)
            .Field("currentRewards", &DailyRewardsManager::currentRewards)
            .Field("onCurrentRewardsStateChanged", &DailyRewardsManager::onCurrentRewardsStateChanged);
    }

    // Null while no manager is registered, so callers test it before use, as the panel does.
    static DailyRewardsManager* Instance() { return instance_.Get(); }
    static std::string ClaimedKey(int set, int day);

    // The panel reports no claimable reward while this is false. Its opening check reads
    // Config().Enabled() instead, so the two answers are separate gates.
    bool IsEnabled() const;
    const IDailyRewardsConfig& Config() const { return config; }
    const std::vector<engine::Ref<DailyRewardsSet>>& RewardsSets() const { return config.RewardsSets(); }
    bool HasMoreRewards() const;

    int CurrentDailyRewardDayToClaim() const { return _currentDailyRewardDayToClaim; }
    void SetCurrentDailyRewardDayToClaim(int value);
    int CurrentDailyRewardsWeek() const { return _currentDailyRewardsWeek; }
    void SetCurrentDailyRewardsWeek(int value);
    // Unlike the day and week, this flag and the two counters below have no field behind them in
    // this class.
    bool CanIncrementDailyReward() const;
    void SetCanIncrementDailyReward(bool value);
    int LastDayDailyRewardClaimed() const;
    void SetLastDayDailyRewardClaimed(int value);
    int ConsecutiveDaysClaimed() const;
    void SetConsecutiveDaysClaimed(int value);

    DailyRewardsSet* GetCurrentDailyRewardsSet() const;
    void ResetRewards();
    DailyRewardData* GetReward(int set, int day) const;
    int GetTotalDays(int set, int day) const { return config.GetTotalDays(set, day); }
    bool IsRewardClaimed(int set, int day) const;
    void ClaimReward(DailyRewardData* reward, int set, int day, bool isDoubled, engine::Object* source);

    void Init();
    void InitRewards();
    void Refresh();
    void CheckReward();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Publish();
    static inline engine::Ref<DailyRewardsManager> instance_;
};

}  // namespace VurnGames::Internal::Orvane
