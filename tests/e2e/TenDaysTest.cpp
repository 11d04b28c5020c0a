// The first day of the ten-day script (the benchmark bench_scripted_player plays all ten in
// release): from a new save the player cuts the first forest, carries its logs to the sell
// point and collects the money, and the day's task ends the day: the second day begins.
#include "E2EFixture.h"

namespace {
struct TenDays : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/TenDays.script.json";
};
}  // namespace

TEST_F(TenDays, TheFirstRoundPlaysTheFirstDayToItsEnd) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "110", "--script", script.string(), "--seed", "1", "--clock", "2026-12-26T09:00:00Z"},
                  &out),
              0)
        << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    EXPECT_EQ(Saved<int>("DayManager_Day", 0), 2) << out;
    EXPECT_GE(Saved<int>("Forest1_NumberOfCuts", 0), 5);
    // The first two tasks (five trees, five logs sold) were claimed on the way, with a level-up.
    EXPECT_GE(Saved<int>("LevelTaskManager_TaskCounter", 0), 2);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 2);
}
