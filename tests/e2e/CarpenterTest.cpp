// The daily reward and the carpenter played from a new save: reach level 2, claim the level-up
// reward, claim today's daily reward on its panel, take planks from the resaw and drive into
// the carpenter's zone, which takes them; tapping the workshop opens its screen.
#include "E2EFixture.h"

namespace {
struct CarpenterRun : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/Carpenter.script.json";
};
}  // namespace

TEST_F(CarpenterRun, TheDailyRewardIsClaimedAndThePlanksGoToTheCarpenter) {
    std::string out;
    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "90", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;

    EXPECT_EQ(Saved<int>("PlayerStats_Level", 1), 2);
    EXPECT_EQ(Saved<int>("Carpenter_PlankAmount", 0), 10);
    const std::string events = Analytics();
    EXPECT_NE(events.find("DailyRewards:Claimed:1_1_1:Level_2"), std::string::npos) << events;
    EXPECT_NE(events.find("daily_reward"), std::string::npos) << "the coins flew to the counter";
}
