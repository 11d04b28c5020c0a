// The daily reward played from a new save: reach level 2 (developer key X), claim the level-up
// reward, and the daily reward panel opens a second later; today's reward is claimed on it and
// its coins fly to the counter. A second launch on the same day keeps the panel shut.
#include "E2EFixture.h"

namespace {
struct DailyRewardRun : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/DailyReward.script.json";
};
}  // namespace

TEST_F(DailyRewardRun, TheLevelUpClaimOpensThePanelAndTodaysRewardIsPaidOnce) {
    std::string out;
    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "40", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 1), 2);
    std::string events = Analytics();
    EXPECT_NE(events.find("DailyRewards:Claimed:1_1_1:Level_2"), std::string::npos) << events;
    EXPECT_NE(events.find("daily_reward"), std::string::npos) << "the coins flew to the counter";

    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "10", "--clock", "2026-12-26T15:00:00Z"}, &out), 0) << out;
    events = Analytics();
    const size_t first = events.find("DailyRewards:Opened");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(events.find("DailyRewards:Opened", first + 1), std::string::npos) << "claimed today: not offered again";
}
