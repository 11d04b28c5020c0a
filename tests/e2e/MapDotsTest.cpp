// The map picker's page dots played from a new save: open the picker from the HUD, tap the
// third dot to bring the third map's card forward, press its play button and be told the map
// is still locked; opening the picker again starts at the current map's card.
#include "E2EFixture.h"

namespace {
struct MapDots : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/MapDots.script.json";
};
}  // namespace

TEST_F(MapDots, ATappedDotPicksItsCardWhoseLockedMapStaysClosed) {
    std::string out;
    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "30", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_NE(out.find("ending in scene 'Map_1'"), std::string::npos) << out;
    EXPECT_FALSE(Saved<bool>("Map_3_IsOpen", false));
}
