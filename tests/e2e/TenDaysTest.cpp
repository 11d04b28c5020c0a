// The first day of the ten-day script (the benchmark bench_scripted_player plays all ten in
// release): from a new save the player cuts the whole first forest, meets the blade lesson on
// the way (the saw heats, the blade breaks, the free repair at the upgrade centre), carries the
// logs to the sell point and collects the money, and the day's task ends the day: the second
// day begins.
#include "E2EFixture.h"

namespace {
struct TenDays : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/TenDays.script.json";
};
}  // namespace

TEST_F(TenDays, TheFirstRoundPlaysTheFirstDayToItsEnd) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "480", "--script", script.string(), "--seed", "1", "--clock", "2026-12-26T09:00:00Z"},
                  &out),
              0)
        << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    EXPECT_EQ(Saved<int>("DayManager_Day", 0), 2) << out;
    // All twenty trees of the first forest, though the blade broke on the way.
    EXPECT_EQ(Saved<int>("Forest1_NumberOfCuts", 0), 20) << out;
    EXPECT_TRUE(Saved<bool>("TutorialStep_ShowTemperature_IsCompleted", false));
    EXPECT_TRUE(Saved<bool>("TutorialStep_UpgradeCenter_IsCompleted", false));
    EXPECT_FALSE(Saved<bool>("Harvester_BeRepaired", true));
    // The first two tasks (twenty trees, five logs sold) were claimed on the way, with a level-up.
    EXPECT_GE(Saved<int>("LevelTaskManager_TaskCounter", 0), 2);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 2);
}
