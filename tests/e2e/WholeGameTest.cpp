// The game played from a new save as a player plays it, with nothing but the joystick, steering
// and clicks on what is on screen: close the machines' first popups, drive into the harvester
// dock and cut the first forest; after the twelfth tree the saw heats, its lesson shows and the
// blade breaks: drive to the upgrade centre for the free repair and back, cut on (an overheat
// puts the player out: drive in again) until the twentieth tree claims the first task, pick up
// the logs at the parking spot and sell them; the sale's claim levels up: tap through the level-up screen, claim it and take
// today's daily reward. Then collect the sale's money, buy the loader's first capacity upgrade
// in the upgrade centre and cut the second day's forest until every ordinary tree is down.
// A second launch resumes: buy the debarker's pad and claim the third level, carry the logs
// through it and sell the debarked logs, upgrade the blade power and claim the fourth level,
// buy the canting pad, make and sell cants, choose a seed and plant the first forest's spots
// (the fifth planted claims the fifth level) until the third day begins, buy the debarker's
// forklift, make the guided first debarker upgrade on the mill screen and take a free tyre in
// the garage. A third launch opens the orders screen from the ship button, loads whatever three
// orders the seed drew (the loading lesson puts five of each order's wood into the warehouse)
// and sends the ship; then makes three loader upgrades and claims the sixth level, buys the
// resaw's pad and feeds it the cants from the warehouse and the canting machine. Hours later a
// fourth launch finds the ship back and claims its reward, cuts the third day's forest down,
// sells its logs and plants the second field, which ends the day; on the fourth day it cuts ten
// more trees (twenty in all), collects ten planks at the resaw and claims the seventh level,
// and the realtor office is the task. A fifth launch buys the office, builds the first house
// from the resaw's planks and rents it out, upgrades the cabin in the village and collects its
// rent, levels the debarker up, claims the eighth level and travels to Map_2 through the map
// picker. The next morning a sixth launch goes on on Map_2: takes the second day's daily
// reward, finds the machine lessons and the garage already learnt on Map_1, cuts the map's first
// forest down, gathers and sells its logs (the day's task ends the day), drives over the money
// and buys the map's own debarker pad. The scripts wait for what they see, so every seed plays
// them through.
#include "E2EFixture.h"

#include "engine/persistence/Preferences.h"

namespace {
struct WholeGame : E2E, ::testing::WithParamInterface<int> {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/WholeGame.script.json";
    fs::path script2 = fs::path(TY_SOURCE_DIR) / "tests/e2e/WholeGame2.script.json";
    fs::path script3 = fs::path(TY_SOURCE_DIR) / "tests/e2e/WholeGame3.script.json";
    fs::path script3Return = fs::path(TY_SOURCE_DIR) / "tests/e2e/WholeGame3Return.script.json";
    fs::path script4 = fs::path(TY_SOURCE_DIR) / "tests/e2e/WholeGame4.script.json";
    fs::path script5 = fs::path(TY_SOURCE_DIR) / "tests/e2e/WholeGame5.script.json";
    std::string Play(const fs::path& file, const char* clock = "2026-12-26T09:00:00Z") {
        std::string out;
        EXPECT_EQ(Run({"--seconds", "900", "--script", file.string(), "--seed", std::to_string(GetParam()), "--clock",
                       clock},
                      &out),
                  0)
            << out;
        // Every steer arrived and every wait saw what it waited for.
        for (const char* line : {"[error]", "gave up", "no active", "wait for", "refused"})
            EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGame, ::testing::Values(1, 2, 3));
}  // namespace

TEST_P(WholeGame, FromANewSaveToTheSecondMap) {
    Play(script);
    // Four tasks: the first forest's twenty trees, five logs sold, the loader's capacity, ten more trees.
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 4);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 2);
    EXPECT_EQ(Saved<int>("Loader_Capacity_Level", 0), 2);
    EXPECT_EQ(Saved<int>("Forest1_NumberOfCuts", 0), 20);
    // The saw heated on the first forest, its lesson showed, the blade broke and the upgrade
    // centre's free repair mended it.
    EXPECT_TRUE(Saved<bool>("TutorialStep_ShowTemperature_IsCompleted", false));
    EXPECT_TRUE(Saved<bool>("TutorialStep_UpgradeCenter_IsCompleted", false));
    EXPECT_TRUE(Saved<bool>("TutorialStep_OpenUpgradeUI_IsCompleted", false));
    EXPECT_EQ(Saved<int>("Harvester_BladeRepair_Level", 0), 2);
    EXPECT_FALSE(Saved<bool>("Harvester_BeRepaired", true));
    // Selling the first logs finished the first day; the second day's forest stands in reach of
    // the harvester.
    EXPECT_EQ(Saved<int>("DayManager_Day", 0), 2);
    EXPECT_GE(Saved<int>("Forest2_NumberOfCuts", 0), 10);
    // The four tasks paid 90, the upgrade cost 40, and the level-up and daily claims paid 100 each.
    EXPECT_GE(SavedMoney(), 90 - 40 + 100 + 100);
    std::string events = Analytics();
    for (const char* e : {"\"Task:Task_count:1_Task_description:Cut 20 trees\"",
                          "\"itemType\":\"upgrade\",\"itemId\":\"BladeRepair\"",
                          "\"Task:Task_count:2_Task_description:Sell 5 logs\"", "\"Upgrade:Capacity:2:2\"",
                          "\"Task:Task_count:4_Task_description:Cut 10 trees\"", "\"itemId\":\"level_up\"",
                          "DailyRewards:Claimed:1_1_1:Level_2"})
        EXPECT_NE(events.find(e), std::string::npos) << e;
    if (HasFailure()) return;

    Play(script2);
    // Up to the garage's free skin: fifteen tasks, level 5, the third day.
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 15);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 5);
    EXPECT_EQ(Saved<int>("DayManager_Day", 0), 3);
    // The pads' analytics carry the player's level at the purchase.
    struct Pad {
        const char* id;
        int price;
        int level;
    } pads[] = {{"DebarkerMachine", 100, 2}, {"CantingMachine", 250, 4}, {"Forklift-Debarker", 300, 5}};
    events = Analytics();
    for (const Pad& p : pads) {
        const std::string record = std::string("UnlockController_") + p.id + "_UnlockObject_";
        EXPECT_TRUE(Saved<bool>(record + "Unlocked", false)) << p.id;
        EXPECT_EQ(Saved<int>(record + "Price", 0), p.price) << p.id;
        EXPECT_NE(events.find(std::string("\"") + p.id + ":UnlockedDay:" + std::to_string(p.level) + "\""),
                  std::string::npos)
            << p.id;
    }
    EXPECT_FALSE(Saved<bool>("UnlockController_ResawMachine_UnlockObject_Unlocked", false)) << "not bought yet";
    EXPECT_EQ(Saved<int>("Harvester_BladePower_Level", 0), 2);
    for (int spot = 0; spot < 10; ++spot)
        EXPECT_TRUE(Saved<bool>("PlantArea_Forest1_" + std::to_string(spot) + "_IsPlanted", false)) << spot;
    EXPECT_TRUE(Saved<bool>("CustomizablePart_Tire_Ultimate_IsPurchased", false));
    EXPECT_EQ(Saved<int>("Debarker_1_DebarkerMachine_UpgradeCount", 0), 1);
    for (const char* e : {"\"Upgrade:Blade Power:2:3\"", "\"Task:Task_count:12_Task_description:Sell 5 cants\"",
                          "\"Task:Task_count:13_Task_description:Plant 5 trees\"", "\"Garage:TIRE_ULTIMATE:5\"",
                          "\"Task:Task_count:15_Task_description:Take a free skin in the garage\"",
                          "\"tutorial_completed\",\"name\":\"PerformMachineUpgrade\""})
        EXPECT_NE(events.find(e), std::string::npos) << e;
    // Three level-ups paid and the tasks more than the pads, the seed and the upgrade cost.
    EXPECT_GE(SavedMoney(), 1000);
    if (HasFailure()) return;

    Play(script3);
    // Every order the seed drew is loaded in full and the ship is away.
    EXPECT_EQ(Saved<int>("OrderManager_1_order_count", 0), 1);
    for (int slot = 0; slot < 3; ++slot) {
        const std::string panel = "OrderPanelController-OrderPanel_" + std::to_string(slot) + "_1";
        EXPECT_TRUE(Saved<bool>(panel + "_is_completed", false)) << slot;
        EXPECT_EQ(Saved<int>(panel + "_loaded_resource_amount", 0), Saved<int>(panel + "_order_amount", -1)) << slot;
    }
    EXPECT_FALSE(Saved<bool>("Ship_1_is_in_harbour", true));
    EXPECT_TRUE(Saved<bool>("TutorialStep_ShowShipDepart_IsCompleted", false));
    const int voyageMoney = Saved<int>("OrderUIController_1_money_reward", 0);
    EXPECT_GT(voyageMoney, 0);
    // The ship, three upgrades (the sixth level), the resaw and five cants sawn.
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 19);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 6);
    EXPECT_EQ(Saved<int>("Loader_VehicleSpeed_Level", 0), 3);
    EXPECT_EQ(Saved<int>("Loader_Capacity_Level", 0), 3);
    EXPECT_TRUE(Saved<bool>("UnlockController_ResawMachine_UnlockObject_Unlocked", false));
    EXPECT_EQ(Saved<int>("UnlockController_ResawMachine_UnlockObject_Price", 0), 600);
    events = Analytics();
    for (const char* e : {"\"Order:Order_count: 1_Ship_send_at_day:5\"", "\"Task:Task_count:16_Task_description:Send the ship\"",
                          "\"Task:Task_count:17_Task_description:Make 3 upgrades\"", "\"ResawMachine:UnlockedDay:6\"",
                          "\"Task:Task_count:18_Task_description:Unlock the resaw\"",
                          "\"Task:Task_count:19_Task_description:Saw 5 cants\"",
                          "\"tutorial_completed\",\"name\":\"PerformOrderAddition\""})
        EXPECT_NE(events.find(e), std::string::npos) << e;
    if (HasFailure()) return;

    // Three hours later the ship is back: its stage pays the voyage's money and the bonus wood
    // goes to the warehouse.
    const int money = SavedMoney();
    Play(script3Return, "2026-12-26T12:00:00Z");
    EXPECT_TRUE(Saved<bool>("Ship_1_is_in_harbour", false));
    EXPECT_TRUE(Saved<bool>("OrderUIController_1_bonus_reward_claimed", false));
    EXPECT_EQ(Saved<int>("OrderUIController_1_money_reward", -1), 0);
    EXPECT_TRUE(Saved<std::vector<int>>("OrderUIController_1_reward_types", {1}).empty());
    EXPECT_GE(SavedMoney(), money + voyageMoney);
    EXPECT_TRUE(Saved<bool>("TutorialStep_ShowWarehouse_IsCompleted", false));
    // Twenty trees over the third and fourth days, ten planks, the seventh level; the realtor
    // office is next.
    EXPECT_EQ(Saved<int>("Forest3_NumberOfCuts", 0), 10);
    EXPECT_EQ(Saved<int>("DayManager_Day", 0), 4);
    EXPECT_GE(Saved<int>("LevelTaskManager_LevelTaskEvent_19_Counter", 0), 20);
    EXPECT_GE(Saved<int>("LevelTaskManager_LevelTaskEvent_20_Counter", 0), 10);
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 21);
    EXPECT_EQ(Saved<int>("LevelTaskManager_CurrentLevelTaskStatIndex", 0), 21);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 7);
    events = Analytics();
    for (const std::string& e :
         {"\"amount\":" + std::to_string(voyageMoney) + ".0,\"itemType\":\"reward\",\"itemId\":\"order_complete\"",
          std::string("\"Task:Task_count:20_Task_description:Cut 20 trees\""),
          std::string("\"Task:Task_count:21_Task_description:Collect 10 planks\"")})
        EXPECT_NE(events.find(e), std::string::npos) << e;
    if (HasFailure()) return;

    // The rest of Map_1's chain the same afternoon, and the travel.
    const std::string out = Play(script4, "2026-12-26T12:00:00Z");
    EXPECT_NE(out.find("ending in scene 'Map_2'"), std::string::npos) << out;
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 25);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 8);
    EXPECT_TRUE(Saved<bool>("UnlockController_Office_UnlockObject_Unlocked", false));
    EXPECT_TRUE(Saved<bool>("BuildingSlot_1_Building_House_1_Completed", false));
    EXPECT_TRUE(Saved<bool>("Village_1_VillageBuilding_House_1_IsVisible", false));
    EXPECT_EQ(Saved<int>("Village_1_VillageBuilding_House_1_UpgradeLevel", -1), 1);
    EXPECT_EQ(Saved<std::vector<std::string>>("RentManager_Buildings", {}), std::vector<std::string>{"House_1"});
    EXPECT_EQ(Saved<int>("Debarker_1_DebarkerMachine_Level", 0), 2);
    EXPECT_TRUE(Saved<bool>("Map_2_IsOpen", false));
    engine::Preferences prefs(dir / "data/preferences");
    ASSERT_TRUE(prefs.Load().Ok());
    EXPECT_EQ(prefs.GetString("SceneName"), "Map_2");
    events = Analytics();
    for (const char* e : {"\"Task:Task_count:25_Task_description:Level up the debarker\"", "House:House_1_Rent:7",
                          "\"itemType\":\"rent\"", "\"Map:Birch Ridge:8\""})
        EXPECT_NE(events.find(e), std::string::npos) << e;
    if (HasFailure()) return;

    // The player comes back the next morning, so the daily reward is due again.
    const int moneyOnArrival = SavedMoney();
    const int mapOneCuts = Saved<int>("Forest1_NumberOfCuts", 0);
    const std::string onMap2 = Play(script5, "2026-12-27T09:00:00Z");
    EXPECT_NE(onMap2.find("ending in scene 'Map_2'"), std::string::npos) << onMap2;
    // Map_2's first forest is down, the big tree with it; its cuts count on this map's chain.
    for (const char* point :
         {"0_0", "0_1", "0_2", "0_3", "0_4", "1_0", "1_1", "1_2", "1_3", "1_4", "1_0_Special"})
        EXPECT_TRUE(Saved<bool>(std::string("SpawnPoint_Forest1_2_") + point + "_Completed", false)) << point;
    EXPECT_EQ(Saved<int>("Forest1_2_NumberOfCuts", 0), 11);
    EXPECT_EQ(Saved<int>("LevelTaskManager_2_LevelTaskEvent_0_Counter", 0), 11);
    EXPECT_EQ(Saved<int>("Forest1_NumberOfCuts", 0), mapOneCuts);
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 25);
    // The days run on across maps: selling the logs ended the fourth.
    EXPECT_EQ(Saved<int>("DayManager_Day", 0), 5);
    EXPECT_EQ(Saved<int>("MoneyPoint_2_ItemCount", -1), 0) << "every token was driven over";
    EXPECT_TRUE(Saved<bool>("UnlockController_DebarkerMachine_2_UnlockObject_Unlocked", false));
    EXPECT_EQ(Saved<int>("UnlockController_DebarkerMachine_2_UnlockObject_Price", 0), 300);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 8);
    // The pad cost 300; the big tree paid 21, the fourth day's end 50 a day and the day's log
    // tasks 60 and 30 (the far row's logs were processed too): the sold logs paid the rest.
    EXPECT_GT(SavedMoney() - moneyOnArrival + 300, 21 + 50 * 4 + 60 + 30) << "the logs paid too";
    // The second daily reward in a row; the forest analytics name the forest by the day.
    events = Analytics();
    for (const char* e :
         {"DailyRewards:Claimed:2_2_2:Level_8", "\"Forest_Finished:Map2_Forest4_Player_level:8\"",
          "\"Forest_Started:Map2_Forest5_Player_level:8\"",
          "\"amount\":300.0,\"itemType\":\"unlock\",\"itemId\":\"DebarkerMachine\"",
          "\"DebarkerMachine:UnlockedDay:8\""})
        EXPECT_NE(events.find(e), std::string::npos) << e;
}
