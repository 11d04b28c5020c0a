// The rules of unlock spots and level rewards that need no scene: how long a payment runs,
// which record a pad keeps on each map, and how a skin reward is named.
#include <gtest/gtest.h>

#include "game/progression/maps/UnlockController.h"
#include "game/progression/rewards/RewardManager.h"

using UnlockSystem::UnlockController;

TEST(UnlockRules, APaymentTakesLongerTheMoreIsMissing) {
    struct Case {
        int remaining;
        float seconds;
    };
    const Case cases[] = {{1, 0.25f},   {99, 0.25f},  {100, 0.5f},  {399, 0.5f},   {400, 0.8f},
                          {999, 0.8f},  {1000, 1.25f}, {1500, 1.5f}, {2000, 2.0f}, {5000, 2.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(UnlockController::PaymentDuration(c.remaining), c.seconds) << c.remaining;
}

TEST(UnlockRules, APadKeepsItsIdOnEveryMapAndItsRecordAddsTheMapAboveTheFirst) {
    EXPECT_EQ(UnlockController::RecordId("DebarkerMachine", 1), "UnlockController_DebarkerMachine");
    EXPECT_EQ(UnlockController::RecordId("DebarkerMachine", 2), "UnlockController_DebarkerMachine_2");
    EXPECT_EQ(UnlockController::RecordId("Office", 4), "UnlockController_Office_4");
}

TEST(UnlockRules, ASkinRewardIsNamedBySetAndPart) {
    EXPECT_EQ(RewardSystem::RewardManager::SkinName(CustomizablePartSet::TITAN, Customization::CustomizablePartType::BODY),
              "Titan Set Body");
}
