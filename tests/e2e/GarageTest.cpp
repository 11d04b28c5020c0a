// The garage played from a new save: reach level 2 (developer key X), claim the level-up
// reward, drive onto the garage's pad, take the free tyres the tutorial points at, preview a
// body, close the screen and drive off wearing the tyres and the original body.
#include "E2EFixture.h"

namespace {
struct GarageRun : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/Garage.script.json";
};
}  // namespace

TEST_F(GarageRun, FromANewSaveTheFreeTyresAreTakenAndWornAfterThePreview) {
    std::string out;
    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "80", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;

    EXPECT_EQ(Saved<int>("PlayerStats_Level", 1), 2);
    EXPECT_TRUE(Saved<bool>("TutorialStep_OpenGarage_IsCompleted", false));
    EXPECT_TRUE(Saved<bool>("TutorialStep_OpenGarageUI_IsCompleted", false));
    // The tyres are owned and worn, the originals kept but put away; the previewed body was
    // not bought and the original body is still worn.
    EXPECT_TRUE(Saved<bool>("CustomizablePart_Tire_Ultimate_IsPurchased", false));
    EXPECT_TRUE(Saved<bool>("CustomizablePart_Tire_Ultimate_IsActive", false));
    EXPECT_FALSE(Saved<bool>("CustomizablePart_Tire_Original_IsActive", true));
    EXPECT_TRUE(Saved<bool>("CustomizablePart_Tire_Original_IsPurchased", false));
    EXPECT_FALSE(Saved<bool>("CustomizablePart_Body_Ultimate_IsPurchased", false));
    EXPECT_TRUE(Saved<bool>("CustomizablePart_Body_Original_IsActive", false));

    const std::string events = Analytics();
    EXPECT_NE(events.find("Garage:TIRE_ULTIMATE:2"), std::string::npos);
    // A free part is no sale: no resource flow for the garage.
    EXPECT_EQ(events.find("garage_purchase"), std::string::npos);
}
