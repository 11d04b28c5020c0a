// The debarker's forklift played from a new save: money from the developer key, the loader
// pays the forklift's pad, the debug key fills the machines, and the forklift carries the
// debarker's outputs to the canting machine, whose count shows the delivered logs worked.
#include "E2EFixture.h"

namespace {
struct ForkliftRun : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/Forklift.script.json";
};
}  // namespace

TEST_F(ForkliftRun, ABoughtForkliftCarriesTheDebarkersOutputsToTheCantingMachine) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "200", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_TRUE(Saved<bool>("UnlockController_Forklift-Debarker_UnlockObject_Unlocked", false));
    // The forklift drove: its battery record holds the energy used.
    EXPECT_GT(Saved<float>("Forklift_DebarkerEnergy_CurrentEnergy", 0), 0);
    // Ten debarked logs were made; each is counted once, at the debarker or at the canting
    // machine (queued there, or worked into one of its cants beyond its own ten).
    const auto debarker = Saved<std::vector<int>>("Machine_Debarker_Resources", {});
    const auto queued = Saved<std::vector<int>>("Machine_Canting_Recipes", {});
    const auto cants = Saved<std::vector<int>>("Machine_Canting_Resources", {});
    ASSERT_GE(cants.size(), 11u);
    EXPECT_LT(debarker.size(), 10u);
    EXPECT_EQ(debarker.size() + queued.size() + (cants.size() - 10), 10u);
}

// The resaw's forklift at level 3: it comes empty, the warning shows and swings the camera to
// it, the loader takes a battery at the station and drives into the forklift, which recharges.
TEST_F(ForkliftRun, TheResawForkliftComesEmptyAndTheLoaderBringsItABattery) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "3"}, &out), 0) << out;
    {
        engine::SaveStore store(dir / "data/SaveFile.es3");
        ASSERT_TRUE(store.LoadFromFile().Ok());
        store.Save<int>("PlayerStats_Level", 3);
        store.Save<int>("Money", 5000);
        ASSERT_TRUE(store.WriteToFile());
    }
    const fs::path battery = fs::path(TY_SOURCE_DIR) / "tests/e2e/ForkliftBattery.script.json";
    ASSERT_EQ(Run({"--seconds", "150", "--script", battery.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_TRUE(Saved<bool>("UnlockController_Forklift-Resaw_UnlockObject_Unlocked", false));
    EXPECT_TRUE(Saved<bool>("TutorialStep_ResawForkliftBought_IsCompleted", false));
    EXPECT_TRUE(Saved<bool>("TutorialStep_PlaceBattery_IsCompleted", false));
    EXPECT_FALSE(Saved<bool>("Loader_TakeBattery", true));
    // The script's last wait (the warning gone once the list is empty) held: it recharged.
}
