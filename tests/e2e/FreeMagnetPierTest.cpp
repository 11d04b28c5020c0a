// From a new save: the loader stands on the beginner's free magnet and claims it with no video,
// then drives to the yard's end of the pier, where the view turns over the ship.
#include "E2EFixture.h"

namespace {
struct FreeMagnetPier : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/FreeMagnetPier.script.json";
};
}  // namespace

TEST_F(FreeMagnetPier, FromANewSaveTheFreeMagnetIsClaimedAndThePierTurnsTheView) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "120", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0)
        << out;
    for (const char* trouble : {"wait for", "no active", "gave up", "Ad is not ready"})
        EXPECT_EQ(out.find(trouble), std::string::npos) << trouble << "\n" << out;
    const std::string events = Analytics();
    EXPECT_EQ(events.find("MAGNET_REWARD"), std::string::npos) << "the free magnet asks for no video";
    EXPECT_NE(events.find("Harbour:EnterDay:1"), std::string::npos) << events;
}
