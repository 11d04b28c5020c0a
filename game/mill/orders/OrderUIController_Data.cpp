/*
 * Keeps the voyage's bonus rewards as two parallel lists, where one index names one reward, so
 * both are changed and saved together.
 */
#include "game/mill/orders/OrderUIController_Data.h"

TY_SAVE_RECORD(OrderUIController_Data);

void OrderUIController_Data::AddReward(int rewardType, int rewardAmount) {
    RewardTypes_.Edit().push_back(rewardType);
    RewardAmounts_.Edit().push_back(rewardAmount);
    RewardTypes_.Save();
    RewardAmounts_.Save();
}

void OrderUIController_Data::ClearRewards() {
    RewardTypes_.Edit().clear();
    RewardAmounts_.Edit().clear();
    RewardTypes_.Save();
    RewardAmounts_.Save();
}
