// Ship orders on Map_1: the order rules, loading the cargo, the voyage on the injectable clock
// (also across restarts), the speed-up, and the HUD ship button.
#include <chrono>
#include <fstream>
#include <set>

#include "engine/core/Pool.h"
#include "engine/platform/Platform.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/mill/orders/OrderManager.h"
#include "game/mill/orders/OrderPanelController.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/mill/orders/ShipPopupController.h"
#include "game/mill/orders/ShipStackController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/world/items/Resource.h"
#include "game/world/vehicles/PlayerController.h"
#include "tests/game/mill/OrdersFixture.h"

using namespace engine;

namespace {

using OrdersTest = OrdersFixture;

constexpr ResourceType kTypes[] = {ResourceType::LOG, ResourceType::DEBARKED_LOG, ResourceType::CANT,
                                   ResourceType::PLANK};

// One row of expected amounts for a draw of n. The rows fit n / 6 rounded up for log and debarked,
// n / 3 rounded up for cant, and n itself for plank: a draw of 7 gives 2, 2, 3 and 7.
struct AmountCase {
    int n;
    int log, debarked, cant, plank, other;
};

TEST(OrderRulesTest, AmountsByTypeRoundUpTheDraw) {
    const AmountCase cases[] = {{7, 2, 2, 3, 7, 1}, {1, 1, 1, 1, 1, 1}, {12, 2, 2, 4, 12, 2}, {18, 3, 3, 6, 18, 2}};
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(OrderManager::AmountFor(ResourceType::LOG, c.n), c.log);
        EXPECT_EQ(OrderManager::AmountFor(ResourceType::DEBARKED_LOG, c.n), c.debarked);
        EXPECT_EQ(OrderManager::AmountFor(ResourceType::CANT, c.n), c.cant);
        EXPECT_EQ(OrderManager::AmountFor(ResourceType::PLANK, c.n), c.plank);
        // The cast makes a value other than the four wood types above, so this covers the fallback
        // amount. It still has to be at least 1, as the draw of 1 shows.
        EXPECT_EQ(OrderManager::AmountFor(static_cast<ResourceType>(9), c.n), c.other);
    }
}

// The reward is price * amount * multiplier, and the gears are that reward divided by the rate in
// whole numbers.
TEST(OrderRulesTest, RewardArithmetic) {
    struct Case {
        int price, amount, multiplier, rate, reward, gears;
    };
    // 12 * 12 * 3 = 432, and 432 / 25 leaves 17 gears with the rest dropped. A rate of 0 must give
    // 0 gears instead of dividing by zero, and a multiplier of 0 makes both rewards 0.
    const Case cases[] = {{5, 4, 3, 7, 60, 8}, {5, 4, 3, 0, 60, 0}, {12, 12, 3, 25, 432, 17}, {1, 1, 0, 25, 0, 0}};
    for (const Case& c : cases) {
        const int reward = OrderManager::RewardFor(c.price, c.amount, c.multiplier);
        EXPECT_EQ(reward, c.reward);
        EXPECT_EQ(OrderManager::GearRewardFor(reward, c.rate), c.gears);
    }
}

TEST(OrderRulesTest, DeliveryTimeAndCountdownTexts) {
    // Below a minute the text keeps a fraction, as in 12.5 secs. From a minute on, whole minutes
    // drop the seconds part, and the seconds are not padded: 125 reads 2:5, not 2:05.
    const std::pair<float, const char*> delivery[] = {{150, "2:30 mins"}, {120, "2 mins"}, {59, "59 secs"},
                                                      {0, "0 secs"},      {45, "45 secs"},  {12.5f, "12.5 secs"},
                                                      {125, "2:5 mins"},  {220, "3:40 mins"}};
    for (auto& [s, text] : delivery) EXPECT_EQ(OrderManager::FormatDeliveryTime(s), text) << s;
    // Unlike the delivery text, the countdown pads both parts to two digits, cuts fractions down
    // (119.6 shows 01:59) and holds at 00:00 once the time is negative.
    const std::pair<float, const char*> countdown[] = {{125, "02:05"}, {59.5f, "00:59"}, {119.6f, "01:59"},
                                                       {0, "00:00"},   {-3, "00:00"},    {600, "10:00"}};
    for (auto& [s, text] : countdown) EXPECT_EQ(ShipPopupController::FormatCountdown(s), text) << s;
    // The second argument is a lower bound on the result. A third of 300 is 100 and stands, while
    // a third of 24 is 8, so the next line gets the bound of 10 instead.
    EXPECT_FLOAT_EQ(ShipPopupController::SpedUp(300, 10), 100);
    EXPECT_FLOAT_EQ(ShipPopupController::SpedUp(24, 10), 10);
}

// With four slots and four wood types, each slot must hold a different type. That also sets up the
// last part, where a fifth slot has no type left to draw.
TEST_F(OrdersTest, APassGivesDistinctTypesAndKeepsUnfinishedOrders) {
    ASSERT_TRUE(Orders() && Screen() && Yard() && Ship() && Cargo() && Button() && Popup());
    EXPECT_TRUE(Screen()->OrderPanels().empty()) << "level 1 opens no order slot";
    AtLevel(7);
    auto panels = Panels();
    ASSERT_EQ(panels.size(), 4u);
    std::set<ResourceType> types;
    int reward = 0;
    for (OrderPanelController* p : panels) {
        ASSERT_TRUE(p->HasActiveOrder());
        types.insert(p->ResourceType());
        reward += p->Order()->reward;
        const int amount = p->OrderItemAmount();
        // Recomputes the gears from the order's own reward by whole-number division, so the
        // configured rate must not be 0 in this test.
        EXPECT_EQ(p->Order()->gearReward, p->Order()->reward / Config()->OrderResourceGearRewardRate);
        EXPECT_GE(amount, 1);
    }
    EXPECT_EQ(types.size(), 4u);
    EXPECT_EQ(Screen()->TotalMoneyReward(), reward);
    EXPECT_EQ(Button()->_orderCount, 4);

    // One loaded piece, then a pass: the orders stay as they were and so do the totals.
    Load(panels[0], 1);
    // The orders are copied by value. Pointers would follow a change made by the pass, and the
    // comparison below would then pass whatever happened.
    std::vector<OrderItem> before;
    for (OrderPanelController* p : panels) before.push_back(*p->Order());
    Orders()->AssignOrders();
    for (size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(*Panels()[i]->Order(), before[i]);
    EXPECT_EQ(Screen()->TotalMoneyReward(), reward);
    EXPECT_EQ(Panels()[0]->LoadedResourceAmount(), 1);

    // A fifth slot finds every type kept by an order: it stays empty.
    auto row = std::make_shared<OrderPanelData>(OrderPanelData{4, 1, 0});
    // The slot table is changed while the game runs, so Awake and the level handler are run again
    // by hand before the pass. The panel count is checked first, because index 4 is read right
    // after it.
    Config()->OrderPanelDatas.push_back(row);
    Orders()->Awake();
    Screen()->HandleLevelUpdated();
    Orders()->AssignOrders();
    ASSERT_EQ(Panels().size(), 5u);
    EXPECT_FALSE(Panels()[4]->HasOrder());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(*Panels()[i]->Order(), before[i]);
}

// Two slots are open at level 3 and three at level 5. The new slot must avoid the types of both
// older orders, including the second one, which has nothing loaded.
TEST_F(OrdersTest, AKeptOrdersTypeIsNotDrawnAgain) {
    AtLevel(3);
    ASSERT_EQ(Panels().size(), 2u);
    const ResourceType a = Panels()[0]->ResourceType(), b = Panels()[1]->ResourceType();
    Load(Panels()[0], 1);  // unfinished: kept
    // Setting the level on the data is followed by raising the event by hand. This opens the third
    // slot in the running session, without the restart that the next test uses.
    Stats()->data->SetLevel(5);
    Stats()->OnLevelUpdated.Raise();
    Orders()->AssignOrders();
    ASSERT_EQ(Panels().size(), 3u);
    EXPECT_EQ(Panels()[0]->ResourceType(), a);
    EXPECT_EQ(Panels()[1]->ResourceType(), b);
    EXPECT_NE(Panels()[2]->ResourceType(), a);
    EXPECT_NE(Panels()[2]->ResourceType(), b);
    EXPECT_EQ(Panels()[0]->LoadedResourceAmount(), 1);
}

TEST_F(OrdersTest, OnlyWoodTheMillMakesIsOrderedAndAnEmptySlotDoesNotHoldTheShip) {
    // Three slots open at level 5 while only the debarker is bought: logs and debarked logs
    // are ordered, the third slot stays empty and the two full orders send the ship.
    OpenMachines({"DebarkerMachine"});
    Stats()->data->SetLevel(5);
    Reopen();
    auto panels = Panels();
    ASSERT_EQ(panels.size(), 3u);
    // A set drops duplicates, so comparing it with two types, together with the count of one empty
    // slot, also shows that the two filled slots differ.
    std::set<ResourceType> types;
    int empty = 0;
    for (OrderPanelController* p : panels) {
        if (p->HasOrder()) types.insert(p->ResourceType());
        else ++empty;
    }
    EXPECT_EQ(types, (std::set<ResourceType>{ResourceType::LOG, ResourceType::DEBARKED_LOG}));
    EXPECT_EQ(empty, 1);
    // Leaves each order one piece short, the closest state to complete in which sending must still
    // be refused. An order that needs a single piece simply gets none.
    for (OrderPanelController* p : panels)
        if (p->HasOrder()) Load(p, p->GetNeededResourceAmount() - 1);
    EXPECT_FALSE(Screen()->SendButtonInteractable()) << "an unfinished order holds the ship";
    CompleteAll();
    EXPECT_TRUE(Screen()->SendButtonInteractable());

    // The resaw bought: the next pass orders its planks in the empty slot.
    OpenMachines({"ResawMachine"});
    Reopen();
    Orders()->AssignOrders();
    types.clear();
    for (OrderPanelController* p : Panels())
        if (p->HasOrder()) types.insert(p->ResourceType());
    // Only the presence of planks and the absence of cants are checked. The two completed orders
    // may have been drawn anew by now, so the exact set is left open.
    EXPECT_TRUE(types.count(ResourceType::PLANK)) << "planks once the resaw is there";
    EXPECT_FALSE(types.count(ResourceType::CANT)) << "no cants without the canting machine";
}

TEST_F(OrdersTest, NoPassWhileARewardIsUnclaimed) {
    Stats()->data->SetLevel(2);
    // The flag is set before Reopen because the restarted session has to find the reward unclaimed
    // from its start. Changing it afterwards would not cover the returned icon shown by a restart.
    Screen()->Record().SetBonusRewardClaimed(false);
    Reopen();
    EXPECT_TRUE(Screen()->OrderPanels().empty());
    Orders()->AssignOrders();
    EXPECT_TRUE(Screen()->OrderPanels().empty());
    EXPECT_TRUE(Button()->ShowsReturnedIcon()) << "a restart with unclaimed rewards shows the returned icon";
    Button()->HandleShipButtonClick();
    EXPECT_FALSE(Button()->ShowsReturnedIcon());
    Screen()->Hide();
    // The claim renews the orders.
    Screen()->SetRewardClaimed(true);
    // No pass is called here after the claim, so this order can only come from SetRewardClaimed
    // itself.
    ASSERT_EQ(Panels().size(), 1u);
    EXPECT_TRUE(Panels()[0]->HasActiveOrder());
}

TEST_F(OrdersTest, LoadingStacksUnregistersAndRefusesAtAFullStack) {
    AtLevel(2);
    ASSERT_EQ(Panels().size(), 1u);
    OrderPanelController* panel = Panels()[0];
    const ResourceType type = panel->ResourceType();
    ShipSlotContainerController* stack = Cargo()->GetSlotContainerController(type);
    ASSERT_TRUE(stack);
    // The stack sits on the deck place of slot 0, its indicator up.
    EXPECT_EQ(stack->Stack()->transform()->parent(), Cargo()->_slotTransforms[0].Get());
    EXPECT_TRUE(stack->SlotController()->_slotIndicator->gameObject()->activeSelf());
    // The text is loaded pieces over ordered pieces, so it starts at 0 before anything is brought
    // to the ship.
    EXPECT_EQ(stack->SlotController()->StatusText(), "0/" + std::to_string(panel->OrderItemAmount()));

    // The send rule: off until every order is complete.
    Orders()->SetSendButtonInteractability();
    EXPECT_FALSE(Screen()->SendButtonInteractable());
    // Kept in a variable because the stack count and the piece count further down are compared
    // with it after the load has changed the order's state.
    const int need = panel->GetNeededResourceAmount();
    ASSERT_EQ(Load(panel, need), need);
    EXPECT_TRUE(panel->IsCompleted());
    EXPECT_TRUE(Screen()->SendButtonInteractable());
    EXPECT_EQ(stack->Data()->ResourceCount(), need);
    EXPECT_TRUE(stack->SlotController()->Completed());
    int onShip = 0;
    // The stack may have children that are not cargo, so only those with a Resource count. Each
    // loaded piece must also have left the register, which would otherwise still list it as a
    // piece in the mill.
    for (Transform* c : stack->Stack()->transform()->children())
        if (Resource* r = c->gameObject()->GetComponent<Resource>()) {
            ++onShip;
            EXPECT_FALSE(Register()->Contains(r));
        }
    EXPECT_EQ(onShip, need);

    // Past the last free place a piece is refused and stays where it was.
    const int places = stack->Stack()->AmountRemaning();
    // The order is already complete here. Extra pieces are still accepted, since the limit is the
    // free places on the deck and not the ordered amount.
    Load(panel, places);
    EXPECT_EQ(stack->Stack()->AmountRemaning(), 0);
    Resource* extra = Registered(type);
    // Gives the spare piece time to settle before its parent is noted, so a later difference could
    // only come from the refused load.
    Step(0.4f);
    Transform* before = extra->transform()->parent();
    EXPECT_FALSE(Orders()->LoadResource(panel, extra));
    EXPECT_EQ(extra->transform()->parent(), before);
    EXPECT_TRUE(Register()->Contains(extra));

    // Sending twice sends once.
    const size_t designs = Analytics()->events().size();
    // The screen's button sends the ship first and the direct call is the second attempt. It must
    // add neither a completed order nor an analytics event.
    Screen()->HandleShipButtonClick();
    Orders()->SendShip();
    EXPECT_EQ(Orders()->CompletedOrderCount(), 1);
    int sent = 0;
    // Starts at the event count noted before sending, so events from the setup cannot be counted.
    for (size_t i = designs; i < Analytics()->events().size(); ++i)
        if (Analytics()->events()[i].name == "Order:Order_count: 1_Ship_send_at_day:2") ++sent;
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(Yard()->ShipInHarbour());
    Orders()->SetSendButtonInteractability();
    EXPECT_FALSE(Screen()->SendButtonInteractable()) << "the ship is away";
}

TEST_F(OrdersTest, TheVoyageTimeline) {
    AtLevel(2);
    const float T = Screen()->TotalDeliveryTime();
    const float A = Config()->ShipMovementAnimationDuration;
    ASSERT_GT(T, A);
    int arrived = 0, departed = 0;
    Yard()->OnShipArrived.Subscribe(Yard(), [&] { ++arrived; });
    Yard()->OnShipDeparted.Subscribe(Yard(), [&] { ++departed; });
    ShipSlotContainerController* stack = Cargo()->GetSlotContainerController(Panels()[0]->ResourceType());
    SendAll();
    EXPECT_EQ(departed, 1);
    EXPECT_FALSE(stack->SlotController()->_slotIndicator->gameObject()->activeSelf()) << "indicators hide";
    EXPECT_TRUE(Button()->_shipButtonTimerContainer->activeSelf());
    // No time has been run since the departure, so the countdown must still show the full voyage.
    EXPECT_EQ(Popup()->_timerText->text, ShipPopupController::FormatCountdown(T));
    RunCoarse(A + 0.2f);
    EXPECT_FALSE(ModelShown()) << "out of sight";
    RunCoarse(T - 2 * A - 0.4f);
    EXPECT_FALSE(ModelShown());
    EXPECT_GT(stack->Data()->ResourceCount(), 0);
    RunCoarse(0.5f);  // the return has begun
    EXPECT_TRUE(ModelShown());
    RunCoarse(1.2f);
    EXPECT_EQ(stack->Data()->ResourceCount(), 0) << "cargo gone a second into the return";
    EXPECT_EQ(stack->Stack()->FilledPointCount(), 0);
    // The cargo goes well before the ship is in. At this point the run stands at T - A + 1.5,
    // which is before the arrival only while A is longer than 1.5 seconds.
    EXPECT_EQ(arrived, 0);
    RunCoarse(A);
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(Yard()->ShipInHarbour());
    EXPECT_FALSE(Screen()->RewardClaimed());
    EXPECT_TRUE(Button()->ShowsReturnedIcon());
    EXPECT_EQ(Popup()->_timerText->text, "00:00");
}

struct ResumeCase {
    const char* name;
    // Used as seconds: the test sets the clock to the departure plus this value in milliseconds. A
    // negative value puts the clock before the departure.
    float elapsed;       // seconds after departure, as a share of the voyage: <0 before it
    float reduction;     // saved speed-up
    bool backAlready;
    bool returnAtOnce;
};

TEST_F(OrdersTest, ResumeAfterARealRestart) {
    AtLevel(2);
    const float T = Screen()->TotalDeliveryTime();
    const float A = Config()->ShipMovementAnimationDuration;
    // What counts is elapsed time plus reduction against T. T - 20 with a reduction of 30 makes T
    // + 10, so the ship is back. T - A / 2 leaves less than one animation, so the return starts at
    // once. A clock set back counts as no time passed.
    const ResumeCase cases[] = {
        {"back already", T + 5, 0, true, false},
        {"return leg", T - A / 2, 0, false, true},
        {"mid-voyage", std::floor((T - A) / 2), 0, false, false},
        {"with a reduction", T - 20, 30, true, false},
        {"clock set back", -600, 0, false, false},
    };
    // Taken before the ship is sent, as the zero point from which each case sets the clock.
    const auto departure = now;
    CompleteAll();
    const int money = Screen()->TotalMoneyReward();
    Screen()->HandleShipButtonClick();
    ASSERT_FALSE(Yard()->ShipInHarbour());
    DataManager::Instance()->SaveData();
    const std::filesystem::path save = dir / "SaveFile.es3";
    // The save is kept in memory because a case plays on after its restart and may write the file
    // again. Each case puts these bytes back, so it starts from the same voyage.
    const std::string saved = [&] {
        std::ifstream in(save, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the stream, so the bytes are on disk before Restart reads the
            // file.
            std::ofstream out(save, std::ios::binary | std::ios::trunc);
            out << saved;
        }
        // The clock must be moved before Restart, so that the new session sees the time as already
        // passed.
        now = departure + std::chrono::milliseconds(static_cast<long long>(c.elapsed * 1000));
        Restart();
        Step(1.5f);
        // The saved file holds no speed-up, so it is put into the ship's data here. It has to
        // happen before the start overlay closes, since that is what resumes the voyage.
        if (c.reduction > 0) {
            Ship()->Data().SetAdWatched(true);
            Ship()->Data().SetTimeReduction(c.reduction);
        }
        int arrived = 0;
        Yard()->OnShipArrived.Subscribe(Yard(), [&] { ++arrived; });
        // The value -1 cannot be a real total, so the later comparison with money also proves that
        // the reward event was raised.
        int rewardMoney = -1;
        Screen()->OnOrderRewardSet.Subscribe(Screen(), [&](int m, int) { rewardMoney = m; });
        // Holds even for a ship that is long back: loading alone does not bring it in, only the
        // start of play does.
        EXPECT_FALSE(Yard()->ShipInHarbour());
        EXPECT_EQ(Screen()->TotalMoneyReward(), money) << "the voyage's totals are restored";
        CloseStartOverlay();
        CloseStartOverlay();  // a second start resumes nothing more
        // The same sum the resumed voyage has to work with. Negative elapsed time is cut to 0
        // first, so a clock 600 seconds behind leaves the full T to go.
        const float effective = std::max(0.0f, c.elapsed) + c.reduction;
        if (c.backAlready) {
            EXPECT_TRUE(Yard()->ShipInHarbour());
            EXPECT_TRUE(ModelShown());
            EXPECT_EQ(rewardMoney, money);
            Step(0.5f);
            // The ship already lies in harbour, but its arrival event comes later, between 0.5 and
            // 1.2 seconds after the start. Code that waits for the event must not expect it in the
            // same frame.
            EXPECT_EQ(arrived, 0);
            Step(0.7f);
            EXPECT_EQ(arrived, 1);
            Step(3.0f);
            EXPECT_EQ(arrived, 1) << "one arrival";
            // The panels may be empty while the reward is unclaimed, so LOG stands in to have some
            // stack to look up. Either way the delivered cargo must be gone.
            EXPECT_EQ(Cargo()->GetSlotContainerController(Panels().empty() ? ResourceType::LOG : Panels()[0]->ResourceType())
                          ->Data()
                          ->ResourceCount(),
                      0);
            EXPECT_FALSE(Screen()->RewardClaimed());
            continue;
        }
        EXPECT_FALSE(Yard()->ShipInHarbour());
        EXPECT_FALSE(ModelShown());
        EXPECT_EQ(Popup()->_timerText->text, ShipPopupController::FormatCountdown(T - effective));
        // The way back must be scheduled even when it is due at once. The model therefore stays
        // hidden until the step below lets that call run.
        EXPECT_EQ(Ship()->IsInvoking(std::string_view("SailBack")), true);
        Step(0.1f);
        EXPECT_EQ(ModelShown(), c.returnAtOnce);
        // With A = 10 and 5 seconds left, the ship still needs the full 10 to sail in, so the wait
        // is 11 seconds and not 6.
        RunCoarse(std::max(T - effective, A) + 1);  // a return leg takes the whole animation
        EXPECT_EQ(arrived, 1);
        EXPECT_TRUE(Yard()->ShipInHarbour());
    }
}

// A speed-up cuts the remaining time to a third, but not below A, because the return animation has
// to fit. 300 becomes 100 and saves 200. 24 would become 8, is held at 10 and saves 14.
TEST_F(OrdersTest, SpeedUpCutsTheRestToAThirdOnce) {
    AtLevel(2);
    Config()->ShipMovementAnimationDuration = 10;  // A of the cases below
    const float A = 10;
    // In harbour a speed-up reward changes nothing.
    Ads()->OnRewarded.Raise(AdType::SHIP_TIME_REDUCTION_AD, {});
    EXPECT_FALSE(Ship()->Data().AdWatched());
    SendAll();
    struct Case {
        float remaining, shown, saved;
    };
    for (const Case& c : {Case{300, 100, 200}, Case{24, A, 14}}) {
        SCOPED_TRACE(c.remaining);
        // Passing false also makes the speed-up available again after the first case used it,
        // which the next line confirms. Without that the second reward could not be tried on the
        // same voyage.
        Popup()->SetRemainingSeconds(c.remaining, false);
        EXPECT_TRUE(Popup()->IsTimeReductionAdButtonInteractable());
        Ads()->OnRewarded.Raise(AdType::SHIP_TIME_REDUCTION_AD, {});
        EXPECT_FLOAT_EQ(Popup()->RemainingSeconds(), c.shown);
        // The saved reduction belongs to the latest speed-up and is not a running sum: the second
        // case expects 14, not 214.
        EXPECT_FLOAT_EQ(Ship()->Data().TimeReduction(), c.saved);
        EXPECT_TRUE(Ship()->Data().AdWatched());
        EXPECT_FALSE(Popup()->IsTimeReductionAdButtonInteractable());
        EXPECT_TRUE(Ship()->IsInvoking(std::string_view("SailBack")));
    }
    // The return starts at once for 24 s left.
    Step(0.1f);
    // The remaining time was cut to exactly A, so the ship has to be on its way back already.
    EXPECT_TRUE(ModelShown());
}

TEST_F(OrdersTest, RestoredCargoIsUnregisteredAndUncollectable) {
    AtLevel(2);
    OrderPanelController* panel = Panels()[0];
    const ResourceType type = panel->ResourceType();
    ASSERT_EQ(Load(panel, 3), 3);
    Reopen();
    ShipSlotContainerController* stack = Cargo()->GetSlotContainerController(type);
    std::vector<Resource*> pieces;
    for (Transform* c : stack->Stack()->transform()->children())
        if (Resource* r = c->gameObject()->GetComponent<Resource>()) pieces.push_back(r);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(Panels()[0]->LoadedResourceAmount(), 3);
    for (Resource* r : pieces) {
        EXPECT_FALSE(Register()->Contains(r));
        // Calls Collect directly on the piece. Being absent from the register is not enough, since
        // a vehicle could still reach the cargo by touching it.
        EXPECT_FALSE(r->Collect({0, 0, 0}, nullptr, false, 0.1f)) << "no vehicle collects cargo";
    }
    EXPECT_EQ(stack->Stack()->FilledPointCount(), 3);
}

TEST_F(OrdersTest, IndicatorHeightsFollowTheRows) {
    GameObject* go = GameObject::Create("Grid");
    auto* grid = go->AddComponent<StackController>();
    grid->maxHeight = 3;
    grid->widthStep = 0.5f;
    grid->heightStep = 0.5f;
    // Read while the grid still has its real sizes and reused below, so the last check compares
    // against the same step after the sizes are set to 0.
    const float step = grid->RowItemStep();
    // The pairs fit loaded / 3 + 1 in whole numbers, with at least 2 steps: 5 pieces give 2, 6
    // start a new row and give 3, and 9 give 4.
    const std::pair<int, int> rows[] = {{0, 2}, {5, 2}, {6, 3}, {9, 4}};
    for (auto [loaded, steps] : rows) EXPECT_FLOAT_EQ(ShipSlotController::IndicatorHeight(*grid, loaded), step * steps);
    grid->maxHeight = 0;
    grid->maxWidth = 0;
    EXPECT_FLOAT_EQ(ShipSlotController::IndicatorHeight(*grid, 7), step * 2) << "no row count, no division";
}

// The ship lesson began in an earlier session; in this one it holds the loader at the ship
// button before the player ever drove, so the HUD's start is not over and the screen's loading
// step is refused. Leaving the screen without loading must let the loader drive; the loading
// step comes at the next opening.
TEST_F(OrdersTest, LeavingTheShipLessonsFirstScreenLetsTheLoaderGo) {
    OpenMachines();
    Stats()->data->SetLevel(5);
    Levels()->_data->SetCurrentLevelTaskStatIndex(15);  // "Send the ship"
    Reopen();
    CloseStartOverlay();
    // The restart and the closed overlay leave the current task to be announced by hand. The
    // lesson must be active here, or the second session would have nothing to carry over.
    Levels()->OnLevelTaskChanged.Raise(Levels()->currentLevelTaskStatEvent.get());
    Step(0.5f);
    ASSERT_TRUE(Links().TutorialActive("OpenShipUI"));
    // The second session starts without closing the overlay, which is what keeps the HUD's start
    // unfinished for the steps that follow.
    Reopen();
    ASSERT_FALSE(HUD::Instance()->IsCompleted());
    Button()->HandleShipButtonClick();
    Step(0.5f);
    ASSERT_TRUE(Links().TutorialCompleted("OpenShipUI"));
    EXPECT_FALSE(Links().TutorialActive("PerformOrderAddition")) << "refused before the HUD's start";
    Screen()->Hide();
    Step(0.5f);
    // This must come after leaving the screen. Closed earlier, the HUD's start would be over and
    // the loading step would no longer be refused.
    CloseStartOverlay();  // the loader moves: the HUD's start ends
    Step(0.5f);
    ASSERT_NE(PlayerController::Instance(), nullptr);
    EXPECT_TRUE(PlayerController::Instance()->isMoving) << "not held for a lesson that cannot run";
    Button()->HandleShipButtonClick();
    Step(0.5f);
    EXPECT_TRUE(Links().TutorialActive("PerformOrderAddition")) << "the loading lesson at the next opening";
}

TEST_F(OrdersTest, ShipButtonFillPulseBadgeVehicleAndLevelGate) {
    // Below the button's level nothing shows it, not even a forced show.
    Button()->ShowShipButton(true);
    Step(0.3f);
    // The button is hidden by its scale, so the scale is read here and not the active flag.
    EXPECT_FLOAT_EQ(Button()->_shipButton->transform()->localScale().x, 0);
    AtLevel(2);
    ShipViewController* v = Button();
    v->ClearOrders();
    v->SetShipButtonProgress();
    // With no orders the resource count is 0, and the fill must be 0 too instead of the result of
    // a division by zero.
    EXPECT_FLOAT_EQ(v->_progressFillImage->fillAmount(), 0) << "nothing ordered";
    // The counters are written directly to fix the ratio: 16 of 32 pieces fill half the bar,
    // whatever orders were drawn at this level.
    v->_orderCount = 3;
    v->_orderResourceCount = 32;
    v->_addedOrderResourceCount = 16;
    v->SetShipButtonProgress();
    v->SetOrderText();
    EXPECT_FLOAT_EQ(v->_progressFillImage->fillAmount(), 0.5f);
    EXPECT_TRUE(v->ProgressBarPulsing());
    EXPECT_FALSE(v->NotificationPulsing());
    // All three orders are now complete, so the pulse moves from the bar to the notification. The
    // two must not pulse together.
    v->_completedOrders = 3;
    v->SetOrderText();
    EXPECT_TRUE(v->NotificationPulsing());
    EXPECT_FALSE(v->ProgressBarPulsing());
    EXPECT_TRUE(v->notification->activeSelf());
    v->HideNotification();
    EXPECT_FALSE(v->notification->activeSelf());

    v->ShowShipButton(true);
    Step(0.3f);
    // The button grows over several frames, so the scale is compared with a small tolerance.
    EXPECT_NEAR(v->_shipButton->transform()->localScale().x, 1, 1e-3);
    // Switching to the harvester hides the button, even though it was shown by force a moment
    // before.
    Links().OnVehicleChanged.Raise(VehicleKind::Harvester, 0);
    Step(0.3f);
    EXPECT_FALSE(v->_shipButton->gameObject()->activeSelf());
    Links().OnVehicleChanged.Raise(VehicleKind::Loader, 0);
    Step(0.3f);
    // Whether the ship's tutorial step is done depends on the state the fixture leaves, so both
    // outcomes of returning to the loader are covered.
    if (Links().TutorialCompleted("OpenShipUI")) {
        EXPECT_TRUE(v->_shipButton->gameObject()->activeSelf());
    } else {
        // Until the ship's tutorial step, only a forced show brings it back.
        EXPECT_FALSE(v->_shipButton->gameObject()->activeSelf());
    }
}

}  // namespace
