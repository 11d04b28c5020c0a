// The HUD task card in Map_1: a finished level task is claimed a second later by the card,
// waits while the harvester drives, and a finished but unclaimed task is claimed after a reload.
#include "ProgressionFixture.h"
#include "game/progression/tasks/LevelTaskViewController.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "engine/ui/UISystem.h"

namespace {
struct TaskCardTest : ProgressionFixture {
    // The tasks start when the player first drives.
    void Play() {
        Step(2.5f);
        CloseStartOverlay();
        Step(0.5f);
    }
    void FinishFirstTask() {
        // The first forest's trees: every one of them is the first task.
        for (int i = 0; i < 20; ++i) Levels()->Process(TaskType::CUT_TREE);
    }
    // The hint is drawn where the player can see it: some of it lies inside its mask.
    bool HintSeen() {
        auto* card = LevelTaskViewController::Instance();
        auto& uis = engine::UISystem::Get();
        uis.Layout();
        std::vector<engine::UIDrawItem> items;
        uis.CollectDrawList(items);
        for (auto& item : items) {
            if (item.graphic != card->helperText.Get()) continue;
            if (!item.clipped) return true;
            float lo = std::max(item.corners[0].y, item.clip.min.y), hi = std::min(item.corners[1].y, item.clip.max().y);
            return hi - lo > 1;
        }
        return false;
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
    EXPECT_EQ(CardText(), "Cut 20 trees");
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

TEST_F(TaskCardTest, AHintLeavesWithItsTask) {
    Play();
    auto* card = LevelTaskViewController::Instance();
    ASSERT_TRUE(card && card->helperText);
    EXPECT_EQ(card->helperText->text, "Drive into the harvester dock and steer the saw");
    EXPECT_TRUE(HintSeen()) << "the first task shows its hint";
    FinishFirstTask();
    Step(2.5f);
    ASSERT_EQ(CardText(), "Sell 5 logs");
    EXPECT_FALSE(card->isHelperTextVisible);
    EXPECT_FALSE(HintSeen()) << "the claimed task's hint no longer covers the card";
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
