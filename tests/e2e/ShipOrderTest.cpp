// The first shipment played through the orders screen: from a save at the ship task, open the
// screen from the HUD ship button, load the order from the warehouse, send the ship and quit;
// start again after the voyage, go through the reward stage and claim it, then open the
// screen from the pad on the pier.
#include "E2EFixture.h"

namespace {

constexpr int kShipTask = 15;  // chapter 1's MAKE_SHIP_DELIVERY
constexpr const char* kPanel = "OrderPanelController-OrderPanel_0_1";
// The HUD ship button (the only active object of that name).
constexpr const char* kShipButton = "ShipButton";
constexpr const char* kPanelView = "OrdersCanvas/Screen/Window/OrderList/OrderContainer/NewOrderPanelController/Container";
constexpr const char* kStage = "OrdersCanvas/OrderRewardView";
const char* kWarehouseKeys[] = {"Warehouse_1_log_count", "Warehouse_1_debarked_log_count", "Warehouse_1_cant_count",
                                "Warehouse_1_plank_count"};

struct ShipOrder : E2E {
    std::string events;
    double at = 0;
    void Add(const std::string& e) {
        events += (events.empty() ? "" : ",\n") + e;
    }
    void At(double dt, const std::string& body) {
        at += dt;
        Add("{\"at\": " + std::to_string(at) + ", " + body + "}");
    }
    void WaitFor(const std::string& path, double seconds = 20) { At(0.05, "\"wait\": \"active:" + path + "\", \"for\": " + std::to_string(seconds)); }
    void Click(const std::string& path, double dt = 0.3) { At(dt, "\"click\": \"" + path + "\""); }
    void FirstDrive() { At(3.0, "\"joystick\": [0, 0.3], \"for\": 0.5"); }
    fs::path Finish() {
        At(1.0, "\"quit\": true");
        fs::path p = Script("{\"events\": [\n" + events + "\n]}");
        events.clear();
        at = 0;
        return p;
    }
    int WarehouseTotal() {
        int n = 0;
        for (const char* k : kWarehouseKeys) n += Saved<int>(k, 0);
        return n;
    }
};

TEST_F(ShipOrder, LoadSendComeBackAndClaim) {
    std::string out;
    // A new save, then the player at level 2, where the first order slot opens, at the level
    // task that asks for a ship delivery: the first drive brings up the ship button.
    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "2"}, &out), 0) << out;
    {
        engine::SaveStore store(dir / "data/SaveFile.es3");
        ASSERT_TRUE(store.LoadFromFile().Ok());
        store.Save("PlayerStats_Level", 2);
        store.Save("LevelTaskManager_CurrentLevelTaskStatIndex", kShipTask);
        ASSERT_TRUE(store.WriteToFile());
    }
    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "2"}, &out), 0) << out;
    const int type = Saved<int>(std::string(kPanel) + "_order_resource_type", -1);
    const int amount = Saved<int>(std::string(kPanel) + "_order_amount", 0);
    const int gears = Saved<int>(std::string(kPanel) + "_order_gear_reward", -1);
    ASSERT_GE(type, 0);
    ASSERT_GT(amount, 0) << "level 2 opens an order";
    // The order's wood waits in the warehouse.
    {
        engine::SaveStore store(dir / "data/SaveFile.es3");
        ASSERT_TRUE(store.LoadFromFile().Ok());
        store.Save(kWarehouseKeys[type], amount);
        ASSERT_TRUE(store.WriteToFile());
    }

    // Open, add, send, quit. The first opening gives five more pieces and teaches the add
    // button from the panel's overlay.
    FirstDrive();
    WaitFor(kShipButton);
    Click(kShipButton, 0.5);
    int stock = amount + 5, need = amount;
    bool overlay = true;
    while (need > 0) {
        const bool pack = stock >= 10 && need >= 10;
        const std::string button = std::string(kPanelView) + (overlay ? "/TutorialPanel/" : "/ProgressView/") +
                                   (pack ? "AddPackButton" : "AddButton");
        WaitFor(button);
        Click(button, 0.5);
        const int added = pack ? 10 : 1;
        stock -= added;
        need -= added;
        overlay = false;
    }
    const std::string send = "OrdersCanvas/Screen/TutorialPanel/ShipButtonSpot/SendButton";
    WaitFor(send);
    Click(send, 0.5);
    At(5.0, "\"wait\": \"active:" + std::string(kShipButton) + "\", \"for\": 10");
    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "120", "--script", Finish().string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0)
        << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(Saved<int>("OrderManager_1_order_count", 0), 1);
    EXPECT_TRUE(Saved<bool>(std::string(kPanel) + "_is_completed", false));
    EXPECT_EQ(Saved<int>(std::string(kPanel) + "_loaded_resource_amount", 0), amount);
    EXPECT_TRUE(Saved<bool>("TutorialStep_ShowShipDepart_IsCompleted", false));
    EXPECT_NE(Analytics().find("Order:Order_count: 1_Ship_send_at_day:2"), std::string::npos);
    const int voyageMoney = Saved<int>("OrderUIController_1_money_reward", 0);
    EXPECT_GT(voyageMoney, 0);
    const int money = SavedMoney();
    const int warehouse = WarehouseTotal();

    // Hours later the ship is back: the stage pays the money (and the gears), the chest gives
    // the bonus wood, and the claim puts it into the warehouse and renews the order.
    FirstDrive();
    WaitFor(kShipButton);
    Click(kShipButton, 1.5);
    WaitFor(std::string(kStage) + "/MoneyCard/NextButton");
    Click(std::string(kStage) + "/MoneyCard/NextButton");
    if (gears > 0) {
        WaitFor(std::string(kStage) + "/GearCard/NextButton");
        Click(std::string(kStage) + "/GearCard/NextButton");
    }
    for (int tap = 0; tap < 4; ++tap) {
        WaitFor(std::string(kStage) + "/ChestStage/TapArea");
        Click(std::string(kStage) + "/ChestStage/TapArea", 1.0);  // each card lands before the next tap
    }
    WaitFor(std::string(kStage) + "/ClaimButton");
    Click(std::string(kStage) + "/ClaimButton", 1.0);
    At(6.0, "\"wait\": \"inactive:" + std::string(kStage) + "\", \"for\": 5");
    // After the lesson the pad on the pier opens the screen too. On the way: today's daily
    // reward and the machines' first-drive popups.
    const std::string daily = "DailyRewards/DailyRewardsPanel";
    WaitFor(daily + "/Window/ClaimButton", 10);
    Click(daily + "/Window/ClaimButton", 0.5);
    At(0.1, "\"wait\": \"inactive:" + daily + "\", \"for\": 5");
    At(0.5, "\"steer\": \"Harbour/Landing/OrdersPoint\", \"within\": 0.8, \"for\": 1");
    for (const char* popup : {"DebarkerPanel", "CantPanel", "ResawPanel"}) {
        const std::string close = std::string("UI/HUDCanvas/PopupScreen/Window/") + popup + "/Close";
        WaitFor(close);
        Click(close, 0.05);
    }
    At(0.1, "\"wait\": \"inactive:UI/HUDCanvas/PopupScreen/Window/ResawPanel\", \"for\": 10");
    At(0.1, "\"steer\": \"Harbour/Landing/OrdersPoint\", \"within\": 0.8, \"for\": 60");
    At(0.1, "\"wait\": \"arrived\", \"for\": 60");
    At(0.1, "\"wait\": \"shown:OrdersCanvas/Screen/Window/BackButton\", \"for\": 10");
    Click("OrdersCanvas/Screen/Window/BackButton", 0.5);
    // Closed: the loader drives off again.
    At(0.5, "\"steer\": \"Mill/SellPoint\", \"within\": 2, \"for\": 60");
    At(0.1, "\"wait\": \"arrived\", \"for\": 60");
    ASSERT_EQ(Run({"--scene", "Map_1", "--seconds", "180", "--script", Finish().string(), "--clock", "2026-12-26T12:00:00Z"}, &out), 0)
        << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_TRUE(Saved<bool>("OrderUIController_1_bonus_reward_claimed", false));
    EXPECT_TRUE(Saved<std::vector<int>>("OrderUIController_1_reward_types", {1}).empty());
    EXPECT_EQ(Saved<int>("OrderUIController_1_money_reward", -1), 0);
    constexpr int kDailyDay1 = 100;  // the daily reward claimed on the way to the pad
    EXPECT_EQ(SavedMoney(), money + voyageMoney + kDailyDay1);
    EXPECT_GT(WarehouseTotal(), warehouse) << "the bonus wood is stored";
    EXPECT_FALSE(Saved<bool>(std::string(kPanel) + "_is_completed", true)) << "a new order";
    EXPECT_EQ(Saved<int>(std::string(kPanel) + "_loaded_resource_amount", -1), 0);
    EXPECT_EQ(Saved<int>("OrderManager_1_order_count", 0), 1);
    const std::string analytics = Analytics();
    EXPECT_NE(analytics.find("\"itemId\":\"order_complete\""), std::string::npos);
    EXPECT_TRUE(Saved<bool>("TutorialStep_ShowWarehouse_IsCompleted", false));
}

}  // namespace
