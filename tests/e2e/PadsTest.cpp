// The three pads of Map_1's mill bought from a new save as a player does: money from the
// developer key R, the loader parked on each pad until it pops its machine's base, and the
// levels that open the canting and resaw pads reached with X and claimed on the reward screen.
#include "E2EFixture.h"

namespace {
struct Pads : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/Pads.script.json";
};
}  // namespace

TEST_F(Pads, FromANewSaveTheLoaderBuysTheDebarkerCantingAndResawPads) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "120", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0)
        << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;

    struct Pad {
        const char* id;
        int price;
        int level;  // the level the pad was bought at
    } pads[] = {{"DebarkerMachine", 100, 1}, {"CantingMachine", 250, 2}, {"ResawMachine", 600, 3}};
    const std::string events = Analytics();
    for (const Pad& p : pads) {
        const std::string record = std::string("UnlockController_") + p.id;
        EXPECT_TRUE(Saved<bool>(record + "_UnlockObject_Unlocked", false)) << p.id;
        EXPECT_EQ(Saved<int>(record + "_UnlockObject_Price", 0), p.price) << p.id;
        EXPECT_NE(events.find(std::string("\"") + p.id + ":UnlockedDay:" + std::to_string(p.level) + "\""),
                  std::string::npos)
            << p.id;
        EXPECT_NE(events.find(std::string("\"itemId\":\"") + p.id + "\""), std::string::npos) << p.id;
    }
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 3);
    // 1000 from R and the two level-up claims (100 and 150), less the three pads; tokens picked
    // up on the way may add to it.
    EXPECT_GE(SavedMoney(), 1000 + 100 + 150 - 950);

    // The next launch keeps the pads bought.
    ASSERT_EQ(Run({"--seconds", "6"}, &out), 0) << out;
    for (const Pad& p : pads)
        EXPECT_TRUE(Saved<bool>(std::string("UnlockController_") + p.id + "_UnlockObject_Unlocked", false)) << p.id;
}
