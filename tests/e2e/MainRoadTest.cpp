// The main road of the game played from a new save, only through what a player does: drive
// the loader into the harvester dock, work the saw until five trees are down (the first task
// claims itself), drive over the felled logs and the log pile, feed the debarker, the canting
// machine and the resaw, pick up each machine's output, sell the planks and drive over the
// money tokens; on the second day stand in the planter point, buy the common seed and drive
// the planter over the first forest's planting spots. A second run resumes from that save.
#include "E2EFixture.h"

namespace {
struct MainRoad : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/MainRoad.script.json";
};
}  // namespace

TEST_F(MainRoad, FromANewSaveCutMillSellAndEarnThenResume) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "520", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    // Every steer of the script arrived.
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;

    EXPECT_GE(Saved<int>("Forest1_NumberOfCuts", 0), 5);
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 1);
    for (int point = 0; point < 5; ++point)
        EXPECT_TRUE(Saved<bool>("SpawnPoint_Forest1_0_" + std::to_string(point) + "_LogCompleted", false)) << point;
    // All the wood went through the chain: no machine holds an output, no token is left.
    for (const char* m : {"Debarker", "Canting", "Resaw"}) {
        EXPECT_TRUE(Saved<std::vector<int>>(std::string("Machine_") + m + "_Recipes", {1}).empty()) << m;
        EXPECT_TRUE(Saved<std::vector<int>>(std::string("Machine_") + m + "_Resources", {1}).empty()) << m;
    }
    EXPECT_EQ(Saved<int>("MoneyPoint_1_ItemCount", -1), 0);
    const int task = 20;  // the first task's pay
    const int money = SavedMoney();
    EXPECT_GT(money, task + 100) << "planks should have earned far more than the task paid";

    // The first day's popups showed and were closed; the day ended by play and day 2 began.
    for (const char* step : {"DebarkerPopup", "CantingPopup", "ResawPopup"})
        EXPECT_TRUE(Saved<bool>(std::string("TutorialStep_") + step + "_IsCompleted", false)) << step;
    EXPECT_EQ(Saved<int>("DayManager_Day", 1), 2);
    EXPECT_EQ(Saved<int>("DayManager_TempDay", 1), 2);

    // The day after the first forest was cut its spots were planted with the bought seed, and
    // the last one put the player back in the loader.
    for (int spot = 0; spot < 12; ++spot)
        EXPECT_TRUE(Saved<bool>("PlantArea_Forest1_" + std::to_string(spot) + "_IsPlanted", false)) << spot;
    EXPECT_TRUE(Saved<bool>("Forest1_TierSelected", false));
    EXPECT_EQ(Saved<int>("Forest1_Tier", -1), 0);
    EXPECT_TRUE(Saved<bool>("TutorialStep_PlantTrees_IsCompleted", false));

    std::string events = Analytics();
    EXPECT_NE(events.find("Forest_Started:Map1_Forest2_Player_level:"), std::string::npos);
    EXPECT_NE(events.find("\"Task:Task_count:1_Task_description:Cut 5 trees\""), std::string::npos);
    EXPECT_NE(events.find("\"itemId\":\"cut_tree\""), std::string::npos);

    // Quit and start again: the money, level and day are kept.
    const int level = Saved<int>("PlayerStats_Level", 1);
    const int day = Saved<int>("DayManager_Day", 1);
    ASSERT_EQ(Run({"--seconds", "8"}, &out), 0) << out;
    EXPECT_EQ(SavedMoney(), money);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 1), level);
    EXPECT_EQ(Saved<int>("DayManager_Day", 1), day);
    EXPECT_GE(Saved<int>("Forest1_NumberOfCuts", 0), 5);
    EXPECT_TRUE(Saved<bool>("PlantArea_Forest1_11_IsPlanted", false)) << "the planting is kept";
}
