#pragma once
// The orders screen of a map: the voyage under way and its bonus rewards, drawn as pairs of
// reward type and amount. Id: "OrderUIController_" + the map index. Both lists are written at
// the first load.
#include <vector>

#include "game/foundation/SavedProperty.h"

class OrderUIController_Data : public PropertyRecord {
    TY_RECORD_KIND(OrderUIController_Data)
public:
    explicit OrderUIController_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, BonusRewardClaimed, "_bonus_reward_claimed", true)
    TY_PROPERTY(std::vector<int>, RewardTypes, "_reward_types", {}, LoadRule::SaveAlways)
    TY_PROPERTY(std::vector<int>, RewardAmounts, "_reward_amounts", {}, LoadRule::SaveAlways)
    TY_PROPERTY(float, DeliveryTime, "_delivery_time", 0.0f)
    TY_PROPERTY(int, MoneyReward, "_money_reward", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, GearReward, "_gear_reward", 0, ValueRule::AtLeastZero)

    void AddReward(int rewardType, int rewardAmount);
    void ClearRewards();
};
