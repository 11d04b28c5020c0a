// A player who has just travelled to Map_2 plays on as a player does from the new map's first
// frame: claims the daily reward, closes the machine popups, takes the garage lesson that
// otherwise calls them out of the harvester, cuts the whole first forest of the map (the saw
// swung against its stop first, then row by row, reaching out for the big tree), gathers the
// logs, sells them (which ends the first day), drives over the money and buys the map's own
// debarker pad. Then quits, and the next launch opens Map_2 again with the same money and level.
#include "E2EFixture.h"

namespace {
struct Map2 : E2E, ::testing::WithParamInterface<int> {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/Map2.script.json";
    static constexpr const char* kClock = "2026-12-26T09:00:00Z";

    // The save of a player who has just travelled to Map_2: a short first run, a level-7 save
    // one task short of level 8, then the level-up and the map picker's play button.
    void ArriveOnMap2() {
        ASSERT_EQ(Run({"--seconds", "5", "--clock", kClock}), 0);
        {
            engine::SaveStore store(dir / "data/SaveFile.es3");
            ASSERT_TRUE(store.LoadFromFile().Ok());
            store.Save<int>("PlayerStats_Level", 7);
            store.Save<int>("PlayerStats_Experience", 400);
            ASSERT_TRUE(store.WriteToFile());
        }
        const fs::path travel = fs::path(TY_SOURCE_DIR) / "tests/e2e/NextMap.script.json";
        std::string out;
        ASSERT_EQ(Run({"--seconds", "30", "--script", travel.string(), "--clock", kClock}, &out), 0) << out;
        ASSERT_NE(out.find("ending in scene 'Map_2'"), std::string::npos) << out;
    }
};
}  // namespace

TEST_P(Map2, FromTheFirstFrameCutTheForestSellTheLogsBuyTheDebarkerPadAndResume) {
    ArriveOnMap2();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Saved<int>("PlayerStats_Level", 0), 8);
    const int money = SavedMoney();
    const int mapOneCuts = Saved<int>("LevelTaskManager_LevelTaskEvent_0_Counter", 0);

    std::string out;
    ASSERT_EQ(Run({"--seconds", "240", "--script", script.string(), "--clock", kClock, "--seed",
                   std::to_string(GetParam())},
                  &out),
              0)
        << out;
    for (const char* bad : {"[error]", "no active object", "gave up", "wait for"})
        EXPECT_EQ(out.find(bad), std::string::npos) << bad << "\n" << out;
    EXPECT_NE(out.find("ending in scene 'Map_2'"), std::string::npos) << out;

    // The whole first forest of the map is down, the big tree with it, and its cuts count on
    // this map's task chain, not on Map_1's.
    for (int area = 0; area < 2; ++area)
        for (int point = 0; point < 5; ++point)
            EXPECT_TRUE(Saved<bool>("SpawnPoint_Forest1_2_" + std::to_string(area) + "_" + std::to_string(point) +
                                        "_Completed",
                                    false))
                << area << "/" << point;
    EXPECT_TRUE(Saved<bool>("SpawnPoint_Forest1_2_1_0_Special_Completed", false));
    EXPECT_EQ(Saved<int>("Forest1_2_NumberOfCuts", 0), 11);
    EXPECT_EQ(Saved<int>("LevelTaskManager_2_LevelTaskEvent_0_Counter", 0), 11);  // of "Cut 15 trees"
    EXPECT_EQ(Saved<int>("LevelTaskManager_LevelTaskEvent_0_Counter", 0), mapOneCuts);

    // Selling the logs did the day's task: day 2 began with the next forest.
    EXPECT_EQ(Saved<int>("DayManager_Day", 1), 2);
    EXPECT_EQ(Saved<int>("MoneyPoint_2_ItemCount", -1), 0) << "every token was driven over";

    // Map_2's own debarker pad is bought; Map_1's is untouched.
    EXPECT_TRUE(Saved<bool>("UnlockController_DebarkerMachine_2_UnlockObject_Unlocked", false));
    EXPECT_EQ(Saved<int>("UnlockController_DebarkerMachine_2_UnlockObject_Price", 0), 300);
    EXPECT_FALSE(Saved<bool>("UnlockController_DebarkerMachine_UnlockObject_Unlocked", false));
    EXPECT_TRUE(Saved<bool>("TutorialStep_OpenGarage_IsCompleted", false));

    // What came in: the daily reward (100), the day's task (60) and pay (50), the big tree and
    // the sold logs; what went out: the pad.
    const int after = SavedMoney();
    EXPECT_GT(after + 300 - money, 100 + 60 + 50) << "the logs and the big tree paid too";
    const std::string events = Analytics();
    for (const char* e : {"\"itemId\":\"daily_reward\"", "\"Forest_Finished:Map2_Forest1_Player_level:8\"",
                          "\"itemId\":\"special_tree_no_automation\"", "\"Forest_Started:Map2_Forest2_Player_level:8\"",
                          "\"itemId\":\"DebarkerMachine\"", "\"DebarkerMachine:UnlockedDay:8\""})
        EXPECT_NE(events.find(e), std::string::npos) << e;

    // The next launch opens Map_2 again with the same money, level and day.
    ASSERT_EQ(Run({"--seconds", "8", "--clock", kClock}, &out), 0) << out;
    EXPECT_NE(out.find("ending in scene 'Map_2'"), std::string::npos) << out;
    EXPECT_EQ(SavedMoney(), after);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 8);
    EXPECT_EQ(Saved<int>("DayManager_Day", 1), 2);
    EXPECT_TRUE(Saved<bool>("UnlockController_DebarkerMachine_2_UnlockObject_Unlocked", false));
}

INSTANTIATE_TEST_SUITE_P(Seeds, Map2, ::testing::Values(1, 2, 3));
