/*
 * Separates the questions the reward code asks, in an interface, from the reflected fields that
 * answer them. The manager and the rewards read through the interface, and most getters hand back
 * a field as it is. Sets and days count from 1 throughout. The currency amount is the one answer
 * that is computed, from the position of a day across all sets.
 */
#pragma once
// Tuning of the daily rewards: whether they run, from which level, the reward sets, the
// amounts per day counted across the sets, which days stay hidden and whether a missed day
// restarts the set.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace VurnGames::Internal::Orvane {
class DailyRewardsSet;
}

class IDailyRewardsConfig {
public:
    virtual ~IDailyRewardsConfig() = default;
    virtual bool Enabled() const = 0;
    virtual int StartAtLevel() const = 0;
    virtual bool LoopLastRewardsSet() const = 0;
    // Refers to the live list rather than a copy. An entry may resolve to null, so each use has to
    // test Get() first.
    virtual const std::vector<engine::Ref<VurnGames::Internal::Orvane::DailyRewardsSet>>& RewardsSets() const = 0;
    virtual bool HideRewardBetweenDays() const = 0;
    virtual bool ShowRewardNextDay() const = 0;
    virtual bool HideWeeklyReward() const = 0;
    virtual bool ConsecutiveRewards() const = 0;
    virtual int GetCurrencyAmountForDay(int set, int day) const = 0;
    virtual bool AllowSkinReward(int set, int day) const = 0;
};

class DailyRewardsConfig : public IDailyRewardsConfig {
public:
    bool enabled = true;
    // Inclusive: a player at exactly this level already gets the rewards.
    int startAtLevel = 1;
    // When on, moving past the end of a set clears the claimed marks, and there are always more
    // rewards to come.
    bool loopLastRewardsSet = false;
    std::vector<engine::Ref<VurnGames::Internal::Orvane::DailyRewardsSet>> rewardsSets;
    bool allowSkinRewards = false;
    // One flat list for all sets, in order of play; a day beyond its end pays 0.
    std::vector<int> currencyAmountForDays;
    bool hideRewardBetweenDays = true;
    bool showRewardNextDay = false;
    bool hideWeeklyReward = false;
    // When on, a gap of more than one day since the last claim sends the player back to day 1 of
    // the current set. When off, the next day simply waits.
    bool consecutiveRewards = true;

    static void Describe(engine::TypeBuilder<DailyRewardsConfig>& t) {
        t.Field("enabled", &DailyRewardsConfig::enabled)
            .Field("startAtLevel", &DailyRewardsConfig::startAtLevel)
            .Field("loopLastRewardsSet", &DailyRewardsConfig::loopLastRewardsSet)
            .Field("rewardsSets", &DailyRewardsConfig::rewardsSets)
            .Field("allowSkinRewards", &DailyRewardsConfig::allowSkinRewards)
            .Field("currencyAmountForDays", &DailyRewardsConfig::currencyAmountForDays)
            .Field("hideRewardBetweenDays", &DailyRewardsConfig::hideRewardBetweenDays)
            .Field("showRewardNextDay", &DailyRewardsConfig::showRewardNextDay)
            .Field("hideWeeklyReward", &DailyRewardsConfig::hideWeeklyReward)
            .Field("consecutiveRewards", &DailyRewardsConfig::consecutiveRewards);
    }

    bool Enabled() const override { return enabled; }
    int StartAtLevel() const override { return startAtLevel; }
    bool LoopLastRewardsSet() const override { return loopLastRewardsSet; }
    const std::vector<engine::Ref<VurnGames::Internal::Orvane::DailyRewardsSet>>& RewardsSets() const override {
        return rewardsSets;
    }
    bool HideRewardBetweenDays() const override { return hideRewardBetweenDays; }
    bool ShowRewardNextDay() const override { return showRewardNextDay; }
    bool HideWeeklyReward() const override { return hideWeeklyReward; }
    bool ConsecutiveRewards() const override { return consecutiveRewards; }
    // The amount of a day counted over all sets; 0 outside the array.
    int GetCurrencyAmountForDay(int set, int day) const override;
    // One switch for all days, whatever the arguments. While it is off, skin rewards pay their
    // fallback currency.
    bool AllowSkinReward(int, int) const override { return allowSkinRewards; }

    // `day` plus the rewards of every set before `set` (1-based).
    int GetTotalDays(int set, int day) const;
};
