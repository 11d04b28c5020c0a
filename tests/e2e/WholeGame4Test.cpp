// The last stretch of Map_1 as a player plays it, from the realtor office's task to the second
// map: buy the office pad, pick the first house, carry planks from the resaw to its site until
// it stands rented in the village, visit the village to upgrade the cabin and collect its rent,
// make the debarker's remaining upgrades and level it up with gears on the mill screen, claim
// level 8 on the reward screen, follow the map lesson to the picker and travel to Map_2, whose
// own day counter shows on its first frame. Input only, waiting for what is on screen.
#include "E2EFixture.h"

#include "engine/persistence/Preferences.h"

namespace {
struct WholeGame4 : E2E, ::testing::WithParamInterface<int> {
    static constexpr const char* kClock = "2026-12-26T09:00:00Z";
    static constexpr int kOfficeTask = 21;
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/WholeGame4.script.json";

    // A quick start for the last stretch (the whole-game test plays it after the real earlier
    // launches, which end with "Open the realtor office" current): a short first run, then what
    // such a player has. Seven level-ups (60 x L each)
    // took 1,260 of the first 21 tasks' 1,285 experience; the four machine and forklift pads
    // are bought; the guided first debarker upgrade is made; the loader and blade have a few
    // upgrades; today's daily reward is claimed; the level-up claims and the first gear pick-ups
    // brought 30 gears; the last cants the player carried in wait in the resaw.
    void AfterTheFirstTwentyOneTasks() {
        ASSERT_EQ(Run({"--seconds", "5", "--clock", kClock}), 0);
        engine::SaveStore store(dir / "data/SaveFile.es3");
        ASSERT_TRUE(store.LoadFromFile().Ok());
        store.Save<int>("PlayerStats_Level", 7);
        store.Save<int>("PlayerStats_Experience", 25);
        store.Save<int>("Money", 1800);
        store.Save<int>("Gear", 30);
        store.Save<int>("LevelTaskManager_CurrentLevelTaskStatIndex", kOfficeTask);
        store.Save<int>("LevelTaskManager_TaskCounter", kOfficeTask);
        for (int task = 0; task < kOfficeTask; ++task) {
            const std::string record = "LevelTaskManager_LevelTaskEvent_" + std::to_string(task);
            store.Save<bool>(record + "_IsCompleted", true);
            store.Save<bool>(record + "_IsClaim", true);
        }
        store.Save<int>("DayManager_Day", 5);
        store.Save<int>("DayManager_TempDay", 5);
        store.Save<bool>("DayManager_FirstDay", false);
        const std::pair<const char*, int> pads[] = {
            {"DebarkerMachine", 100}, {"CantingMachine", 250}, {"Forklift-Debarker", 300}, {"ResawMachine", 600}};
        for (const auto& [id, price] : pads) {
            const std::string record = std::string("UnlockController_") + id + "_UnlockObject_";
            store.Save<bool>(record + "Unlocked", true);
            store.Save<int>(record + "Price", price);
        }
        store.Save<int>("Loader_Capacity_Level", 3);
        store.Save<int>("Loader_VehicleSpeed_Level", 2);
        store.Save<int>("Harvester_BladePower_Level", 3);
        store.Save<int>("Debarker_1_DebarkerMachine_UpgradeCount", 1);
        store.Save<int>("Debarker_1_DebarkerMachine_TotalUpgradeCount", 1);
        // As many cants as the resaw's input shows: three planks each.
        store.Save<std::vector<int>>("Machine_Resaw_Recipes", std::vector<int>(8, 0));
        // The lessons and first popups the earlier launches went through.
        for (const char* step : {"ShowTask", "ClaimTask", "UpgradeCenter", "OpenUpgradeUI", "ShowTemperature",
                                 "PlanterVehicle", "PlantTrees", "DebarkerPopup", "CantingPopup", "ResawPopup",
                                 "OpenMachineUpgradeUI", "PerformMachineUpgrade", "PerformOrderAddition",
                                 "OpenShipUIForOrder", "ShowShipDepart", "ShowWarehouse", "OpenShipUI", "OpenGarage",
                                 "OpenGarageUI"}) {
            store.Save<bool>(std::string("TutorialStep_") + step + "_IsStarted", true);
            store.Save<bool>(std::string("TutorialStep_") + step + "_IsCompleted", true);
        }
        store.Save<int>("TutorialManager_TutorialIndex", 40);
        ASSERT_TRUE(store.WriteToFile());

        engine::Preferences prefs(dir / "data/preferences");
        ASSERT_TRUE(prefs.Load().Ok());
        for (const char* key : {"DailyReward_1_1_Claimed", "DailyRewards_ConsecutiveDaysClaimed",
                                "LastDayDailyRewardClaimed", "CanIncrementDailyReward"})
            ASSERT_TRUE(prefs.SetInt(key, 1)) << key;
    }
};

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGame4, ::testing::Values(1, 2, 3));
}  // namespace

TEST_P(WholeGame4, FromTheRealtorOfficeToTheFirstFrameOfMap2) {
    AfterTheFirstTwentyOneTasks();
    if (HasFatalFailure()) return;
    std::string out;
    ASSERT_EQ(Run({"--seconds", "300", "--script", script.string(), "--seed", std::to_string(GetParam()), "--clock",
                   kClock},
                  &out),
              0)
        << out;
    // Every steer arrived and every wait saw what it waited for.
    for (const char* line : {"[error]", "gave up", "no active", "wait for", "refused"})
        EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_NE(out.find("ending in scene 'Map_2'"), std::string::npos) << out;

    // The chain's last four tasks are done; the last claim made level 8 (420 needed, 20 over).
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 25);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 8);
    EXPECT_EQ(Saved<int>("PlayerStats_Experience", -1), 25 + 90 + 105 + 105 + 115 - 420);

    EXPECT_TRUE(Saved<bool>("UnlockController_Office_UnlockObject_Unlocked", false));
    EXPECT_EQ(Saved<int>("UnlockController_Office_UnlockObject_Price", 0), 1000);
    // The first house was finished, rented and left its slot for the village.
    EXPECT_TRUE(Saved<bool>("BuildingSlot_1_Building_House_1_Completed", false));
    EXPECT_FALSE(Saved<bool>("BuildingSlot_1_NotEmpty", true));
    EXPECT_TRUE(Saved<bool>("Village_1_VillageBuilding_House_1_IsVisible", false));
    EXPECT_EQ(Saved<int>("Village_1_VillageBuilding_House_1_UpgradeLevel", -1), 1);
    EXPECT_EQ(Saved<std::vector<std::string>>("RentManager_Buildings", {}), std::vector<std::string>{"House_1"});
    EXPECT_EQ(Saved<std::vector<int>>("RentManager_MapIncomes", {}).at(0), 10);
    EXPECT_EQ(Saved<std::vector<int>>("RentManager_MapRents", {1}).at(0), 0) << "the first rent was collected";

    // Four more upgrades filled the debarker's counter, and its level-up took 4 gears.
    EXPECT_EQ(Saved<int>("Debarker_1_DebarkerMachine_Level", 0), 2);
    EXPECT_EQ(Saved<int>("Debarker_1_DebarkerMachine_UpgradeCount", -1), 0);
    EXPECT_EQ(Saved<int>("Debarker_1_DebarkerMachine_TotalUpgradeCount", 0), 5);
    // Gears: the house paid 5, the level-up cost 4 and level 8 paid 5.
    EXPECT_EQ(Saved<int>("Gear", 0), 30 + 5 - 4 + 5);
    // Money: the office 1000 and the upgrades 63+66+69+72 out; the tasks 120, 150, 150, 200,
    // the first rent 10 and level 8's plain claim 400 in.
    EXPECT_EQ(SavedMoney(), 1800 - 1000 - (63 + 66 + 69 + 72) + 120 + 150 + 150 + 200 + 10 + 400);

    // Map_2 is open and is where the next launch starts.
    EXPECT_TRUE(Saved<bool>("Map_2_IsUnlock", false));
    EXPECT_TRUE(Saved<bool>("Map_2_IsOpen", false));
    engine::Preferences prefs(dir / "data/preferences");
    ASSERT_TRUE(prefs.Load().Ok());
    EXPECT_EQ(prefs.GetString("SceneName"), "Map_2");

    const std::string events = Analytics();
    for (const char* e : {"\"Task:Task_count:22_Task_description:Open the realtor office\"",
                          "\"Task:Task_count:23_Task_description:Build and rent out a house\"",
                          "\"Task:Task_count:24_Task_description:Upgrade the cabin in the village\"",
                          "\"Task:Task_count:25_Task_description:Level up the debarker\"", "House:House_1_Open:7",
                          "House:House_1_Rent:7", "\"itemType\":\"rent\"", "\"itemId\":\"level_up\"",
                          "\"Map:Birch Ridge:8\""})
        EXPECT_NE(events.find(e), std::string::npos) << e;
}
