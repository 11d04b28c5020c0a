// The village as a player meets it: a save with the first house rented, at the level task that
// asks for a house upgrade. The script opens the village from the highlighted HUD button, taps
// the new house, takes the free upgrade (the finished task brings the view back), visits the
// village once more to return through the button the tutorial points at, and collects the first
// rent on the rent screen.
#include "E2EFixture.h"

namespace {
struct Village : E2E {
    static constexpr int kUpgradeTask = 23;
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/Village.script.json";
    void HouseRented() {
        engine::SaveStore store(dir / "data/SaveFile.es3");
        ASSERT_TRUE(store.LoadFromFile().Ok());
        store.Save<int>("PlayerStats_Level", 5);
        store.Save<int>("Money", 500);
        store.Save<int>("LevelTaskManager_CurrentLevelTaskStatIndex", kUpgradeTask);
        store.Save<int>("LevelTaskManager_TaskCounter", kUpgradeTask);
        store.Save<bool>("UnlockController_Office_UnlockObject_Unlocked", true);
        store.Save<bool>("Village_1_VillageBuilding_House_1_IsVisible", true);
        store.Save<std::vector<std::string>>("RentManager_Buildings", {"House_1"});
        store.Save<std::vector<int>>("RentManager_MapIncomes", {10, 0, 0, 0});
        // The house card has flown to the village button.
        store.Save<bool>("TutorialStep_VillageButtonUI_IsStarted", true);
        ASSERT_TRUE(store.WriteToFile());
    }
};
}  // namespace

TEST_F(Village, VisitUpgradeReturnAndCollectTheFirstRent) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "3"}, &out), 0) << out;
    HouseRented();
    ASSERT_EQ(Run({"--seconds", "60", "--script", script.string(), "--clock", "2026-12-27T09:00:00Z"}, &out), 0)
        << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;

    EXPECT_EQ(Saved<int>("Village_1_VillageBuilding_House_1_UpgradeLevel", -1), 1);
    for (const char* step : {"VillageButtonUI", "ClickOnVillageBuilding", "UpgradeVillageBuilding", "ReturnToFactory",
                             "CollectRent"})
        EXPECT_TRUE(Saved<bool>(std::string("TutorialStep_") + step + "_IsCompleted", false)) << step;
    // The free upgrade cost nothing, its task paid 150 and returning paid one period of 10,
    // collected into the wallet.
    EXPECT_EQ(SavedMoney(), 500 + 150 + 10);
    EXPECT_EQ(Saved<int>("LevelTaskManager_CurrentLevelTaskStatIndex", 0), kUpgradeTask + 1);
    EXPECT_EQ(Saved<std::vector<int>>("RentManager_MapRents", {}).at(0), 0);
    const std::string events = Analytics();
    EXPECT_NE(events.find("\"itemType\":\"rent\""), std::string::npos);
    EXPECT_NE(events.find("\"itemId\":\"map_1\""), std::string::npos);
}
