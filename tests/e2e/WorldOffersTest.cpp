// The yard's video offers played from a new save: the loader stands on the plank pad and
// watches the video, sells the planks it got, and with the wallet low beside the sell point the
// cash pile shows; its video lays the tokens the loader then picks up.
#include "E2EFixture.h"

namespace {
struct WorldOffers : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/WorldOffers.script.json";
};
}  // namespace

TEST_F(WorldOffers, FromANewSaveThePlankPadAndTheCashPilePayOut) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "150", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"},
                  &out),
              0)
        << out;
    for (const char* trouble : {"wait for", "no active", "gave up", "Ad is not ready"})
        EXPECT_EQ(out.find(trouble), std::string::npos) << trouble << "\n" << out;
    const std::string events = Analytics();
    EXPECT_NE(events.find("\"EXTRA_PLANK_REWARD\""), std::string::npos);
    EXPECT_NE(events.find("\"EXTRA_CASHPILE_REWARD\""), std::string::npos);
    // 12 planks at 12 each, then the cash pile's 50 tokens of 1 at level 1.
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 1), 1);
    EXPECT_GE(SavedMoney(), 12 * 12 + 50);
}
