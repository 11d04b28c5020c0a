// The HUD task card in Map_1: a finished level task is claimed a second later by the card,
// waits while the harvester drives, and a finished but unclaimed task is claimed after a reload.
#include "ProgressionFixture.h"
#include "game/progression/tasks/LevelTaskViewController.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"

namespace {
struct TaskCardTest : ProgressionFixture {
    // The tasks start when the player first drives.
    void Play() {
        Step(2.5f);
        CloseStartOverlay();
        Step(0.5f);
    }
    void FinishFirstTask() {
        for (int i = 0; i < 5; ++i) Levels()->Process(TaskType::CUT_TREE);
    }
    std::string CardText() {
        auto* card = LevelTaskViewController::Instance();
        return card && card->taskDescriptionText ? card->taskDescriptionText->text : "";
    }
};
}  // namespace

TEST_F(TaskCardTest, AFinishedTaskIsClaimedASecondLaterAndTheNextOneShows) {
    Play();
    ASSERT_TRUE(LevelTaskViewController::Instance());
    EXPECT_EQ(CardText(), "Cut 5 trees");
    const int money = PlayerStats::Instance()->CurrentMoney();
    FinishFirstTask();
    EXPECT_TRUE(LevelTaskViewController::Instance()->isCompleted);
    Step(0.9f);
    EXPECT_EQ(Levels()->TaskCounter(), 0);
    Step(0.2f);
    EXPECT_EQ(Levels()->TaskCounter(), 1);
    EXPECT_EQ(CardText(), "Sell 5 logs");
    Step(3.0f);  // the pay flies to the counter
    EXPECT_EQ(PlayerStats::Instance()->CurrentMoney(), money + 20);
}

TEST_F(TaskCardTest, TheClaimWaitsForTheHarvesterToStopThenRunsHalfASecondLater) {
    Play();
    auto* dock = VehicleChangerPoint::Instance();
    ASSERT_TRUE(dock && dock->VehicleHarvester());
    dock->VehicleHarvester()->moving = true;
    FinishFirstTask();
    Step(2.0f);
    EXPECT_TRUE(LevelTaskViewController::Instance()->isClaimPending);
    EXPECT_EQ(Levels()->TaskCounter(), 0);
    dock->VehicleHarvester()->moving = false;
    dock->OnVehicleHarvesterMovingChanged.Raise(false);
    Step(0.4f);
    EXPECT_EQ(Levels()->TaskCounter(), 0);
    Step(0.2f);
    EXPECT_EQ(Levels()->TaskCounter(), 1);
    EXPECT_FALSE(LevelTaskViewController::Instance()->isClaimPending);
}

TEST_F(TaskCardTest, ATaskFinishedButNotClaimedBeforeAReloadIsClaimedAfterIt) {
    Play();
    FinishFirstTask();
    engine->SendApplicationPause(true);  // saved before the claim
    Restart();
    EXPECT_EQ(Levels()->TaskCounter(), 0);
    Play();
    Step(1.5f);
    EXPECT_EQ(Levels()->TaskCounter(), 1);
}
