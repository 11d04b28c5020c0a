// From a new save, as a player: earn the price (developer key R), drive onto the auto
// harvester's unlock spot and pay, then drive off to the upgrade centre. While the player is
// away the auto harvester cuts the forest and the engineer drone carries the logs to the
// parking spot, where they are saved.
#include "E2EFixture.h"

namespace {
struct AutoHarvesterRun : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/AutoHarvester.script.json";
};
}  // namespace

TEST_F(AutoHarvesterRun, BoughtAtItsSpotItCutsAndTheDroneParksTheLogs) {
    std::string out;
    // Offline the game keeps its built-in values, which sell the permanent auto harvester (the
    // remote default rents it for videos instead).
    ASSERT_EQ(Run({"--offline", "--seconds", "100", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"},
                  &out),
              0)
        << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;
    EXPECT_TRUE(Saved<bool>("UnlockController_AutoHarvesterP_UnlockObject_Unlocked", false));
    EXPECT_EQ(Saved<int>("UnlockController_AutoHarvesterP_UnlockObject_Price", 0), 600);
    EXPECT_GE(Saved<int>("Forest1_NumberOfCuts", 0), 3) << "cut while the player drove elsewhere";
    EXPECT_GE(Saved<int>("MagnetStackPositionController_1_log_count", 0), 3) << "the drone's logs wait on the spot";

    // The parked logs come back at the next start.
    const int parked = Saved<int>("MagnetStackPositionController_1_log_count", 0);
    ASSERT_EQ(Run({"--offline", "--seconds", "3"}, &out), 0) << out;
    EXPECT_GE(Saved<int>("MagnetStackPositionController_1_log_count", 0), parked);
}
