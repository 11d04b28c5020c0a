// The game played from a new save as a player plays it, with nothing but the joystick, steering
// and clicks on what is on screen: close the machines' first popups, drive into the harvester
// dock and cut until the first task claims itself, pick up the logs at the parking spot and
// sell them, buy the loader's first capacity upgrade in the upgrade centre, cut the second
// day's forest until the level-up screen shows, tap through it, claim it and take today's daily
// reward. The script waits for what it sees, so every seed plays it through.
#include "E2EFixture.h"

namespace {
struct WholeGame : E2E, ::testing::WithParamInterface<int> {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/WholeGame.script.json";
};

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGame, ::testing::Values(1, 2, 3));
}  // namespace

TEST_P(WholeGame, FromANewSaveToTheFirstLevelUpAndTheDailyReward) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "900", "--script", script.string(), "--seed", std::to_string(GetParam()), "--clock",
                   "2026-12-26T09:00:00Z"},
                  &out),
              0)
        << out;
    // Every steer arrived and every wait saw what it waited for.
    for (const char* line : {"[error]", "gave up", "no active", "wait for"})
        EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;

    // Four tasks: five trees cut, five logs sold, the loader's capacity, ten more trees.
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 4);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 2);
    EXPECT_EQ(Saved<int>("Loader_Capacity_Level", 0), 2);
    EXPECT_GE(Saved<int>("Forest1_NumberOfCuts", 0), 5);
    // Selling the first logs finished the first day; the second day's forest stands in reach of
    // the harvester.
    EXPECT_EQ(Saved<int>("DayManager_Day", 0), 2);
    EXPECT_GE(Saved<int>("Forest2_NumberOfCuts", 0), 10);
    // The four tasks paid 90, the upgrade cost 40, and the level-up and daily claims paid 100 each.
    EXPECT_GE(SavedMoney(), 90 - 40 + 100 + 100);

    const std::string events = Analytics();
    for (const char* e : {"\"Task:Task_count:1_Task_description:Cut 5 trees\"",
                          "\"Task:Task_count:2_Task_description:Sell 5 logs\"", "\"Upgrade:Capacity:2:1\"",
                          "\"Task:Task_count:4_Task_description:Cut 10 trees\"", "\"itemId\":\"level_up\"",
                          "DailyRewards:Claimed:1_1_1:Level_2"})
        EXPECT_NE(events.find(e), std::string::npos) << e;
}
