// The main road of the game played from a new save, only through what a player does: drive
// the loader into the harvester dock and work the saw; after the twelfth cut the saw heats, the
// temperature lesson shows and the blade breaks, which puts the player back in the loader; the
// free repair at the upgrade centre, then back to the dock and on cutting (an overheat ejects
// the player, who drives out and in again) until the whole first forest is down and the first
// task claims itself. Then drive over the felled logs and the log pile, feed the debarker, the
// canting machine and the resaw, pick up each machine's output, sell the planks (the sale claims
// the second task: tap through the level-up screen and take the daily reward), fetch and sell
// the resaw's remaining planks and drive over the money tokens; on the second day stand in the
// planter point, buy the common seed and drive the planter over the first forest's planting
// spots. A second run resumes from that save.
#include "E2EFixture.h"

namespace {
struct MainRoad : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/MainRoad.script.json";
};
}  // namespace

TEST_F(MainRoad, FromANewSaveCutMillSellAndEarnThenResume) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "700", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    // Every steer of the script arrived.
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;

    // The whole first forest was cut: its four rows and the big tree.
    EXPECT_EQ(Saved<int>("Forest1_NumberOfCuts", 0), 20);
    // The hot saw broke the blade on the way, the lesson showed and the free repair was made.
    EXPECT_TRUE(Saved<bool>("TutorialStep_ShowTemperature_IsCompleted", false));
    EXPECT_EQ(Saved<int>("Harvester_BladeRepair_Level", 1), 2);
    // Cutting claimed the first task, selling claimed the second, whose claim levelled up.
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 2);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 2);
    const int rowSize[] = {5, 5, 5, 4};
    for (int row = 0; row < 4; ++row)
        for (int point = 0; point < rowSize[row]; ++point) {
            const std::string id = std::to_string(row) + "_" + std::to_string(point);
            EXPECT_TRUE(Saved<bool>("SpawnPoint_Forest1_" + id + "_LogCompleted", false)) << id;
        }
    EXPECT_TRUE(Saved<bool>("SpawnPoint_Forest1_3_0_Special_LogCompleted", false)) << "the big tree's log";
    // All the wood went through the chain: no machine holds an output, no token is left.
    for (const char* m : {"Debarker", "Canting", "Resaw"}) {
        EXPECT_TRUE(Saved<std::vector<int>>(std::string("Machine_") + m + "_Recipes", {1}).empty()) << m;
        EXPECT_TRUE(Saved<std::vector<int>>(std::string("Machine_") + m + "_Resources", {1}).empty()) << m;
    }
    EXPECT_EQ(Saved<int>("MoneyPoint_1_ItemCount", -1), 0);
    const int paid = 20 + 20 + 100 + 100;  // the two tasks, the level-up and the daily reward
    const int money = SavedMoney();
    EXPECT_GT(money, paid + 100) << "planks should have earned far more than the claims paid";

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
    for (const char* e : {"\"Task:Task_count:1_Task_description:Cut 20 trees\"",
                          "\"Task:Task_count:2_Task_description:Sell 5 logs\"", "\"Upgrade:Repair:2:1\"",
                          "\"itemId\":\"cut_tree\"", "\"itemId\":\"level_up\"", "DailyRewards:Claimed:1_1_1:Level_2"})
        EXPECT_NE(events.find(e), std::string::npos) << e;

    // Quit and start again: the money, level and day are kept.
    const int level = Saved<int>("PlayerStats_Level", 1);
    const int day = Saved<int>("DayManager_Day", 1);
    ASSERT_EQ(Run({"--seconds", "8"}, &out), 0) << out;
    EXPECT_EQ(SavedMoney(), money);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 1), level);
    EXPECT_EQ(Saved<int>("DayManager_Day", 1), day);
    EXPECT_EQ(Saved<int>("Forest1_NumberOfCuts", 0), 20);
    EXPECT_EQ(Saved<int>("Harvester_BladeRepair_Level", 1), 2) << "the repair is kept";
    EXPECT_TRUE(Saved<bool>("PlantArea_Forest1_11_IsPlanted", false)) << "the planting is kept";
}
