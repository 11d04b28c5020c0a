// The orders screen on Map_1: the panels' add buttons and boost, restored panels, the bonus
// rewards of a returned voyage, the reward stage and the claim, also across restarts.
#include <any>

#include "game/foundation/CameraController.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/mill/orders/OrderBoxController.h"
#include "game/mill/orders/OrderRewardStageController.h"
#include "game/mill/orders/WarehouseController.h"
#include "tests/game/mill/OrdersFixture.h"

using namespace engine;

namespace {

// Shortcuts and timed helpers for the tests below. Each test calls AtLevel first, which saves and
// restarts the game, and panels are fetched again after any later Reopen because the restart
// rebuilds them. The void helpers hold ASSERT checks; a failure there leaves just the helper, and
// the test body carries on with the failure recorded.
struct OrdersScreenTest : OrdersFixture {
    // Null when there are no panels, as after a restart while a reward still waits to be claimed.
    // The screen itself must exist, since Panels reads through it.
    OrderPanelController* First() { return Panels().empty() ? nullptr : Panels()[0]; }
    OrderRewardStageController* Stage() { return Screen()->_orderRewardController.Get(); }
    WarehouseController* Warehouse() { return WarehouseController::Instance(); }

    // Gives the panel an order of `amount` planks with `loaded` of them on the ship.
    void PlankOrder(OrderPanelController* p, int amount, int reward = 100, int gears = 5) {
        // The panel may already hold an order from the start-up pass or from an earlier case, so
        // it is cleared before the new one is set. The defaults of 100 money and 5 gears are the
        // numbers the text and boost checks count on.
        p->ClearOrder();
        p->SetOrderItem(OrderItem{ResourceType::PLANK, "Plank", amount, reward, gears, 0}, false);
    }
    std::vector<Resource*> Planks(int n) {
        std::vector<Resource*> out;
        for (int i = 0; i < n; ++i) out.push_back(Registered(ResourceType::PLANK));
        // Gives the new pieces time to enter the register; Load in the fixture waits equally long
        // before it expects to find them there.
        Step(0.4f);
        return out;
    }
    void ClearLoosePlanks() {
        // A copy of the list, not a reference, so the loop stays valid even if despawning a plank
        // changes the register's own list. An entry whose piece is gone gives null and is skipped.
        const auto all = Register()->resources();
        for (const auto& ref : all)
            if (Resource* r = ref.Get(); r && r->Type() == ResourceType::PLANK) Pool::Despawn(r->gameObject());
        Step(0.1f);
    }
    // Past the day's start and the first drive, where the tutorial steps run.
    void Started() {
        Step(2.0f);
        CloseStartOverlay();
        Step(0.5f);
        ASSERT_TRUE(HUD::Instance()->IsCompleted());
    }
    // Reads the button's own active flag, so a button under a hidden parent still counts as shown.
    // A missing button counts as hidden.
    bool Shown(const Ref<engine::Button>& b) { return b && b->gameObject()->activeSelf(); }
    // Sends the ship and waits for its return, the rewards unclaimed.
    void Voyage() {
        SendAll();
        // The voyage is played in steps of 0.05 seconds with three seconds to spare. A delivery of
        // 60 seconds, for example, would run 63 seconds in about 1260 steps.
        RunCoarse(Screen()->TotalDeliveryTime() + 3);
        ASSERT_TRUE(Yard()->ShipInHarbour());
        ASSERT_FALSE(Screen()->RewardClaimed());
    }
    // Plays the stage from its first card to the open claim button.
    void PlayStage() {
        OrderRewardStageController* s = Stage();
        Step(1.2f);
        // Either card may be absent: a test may have pressed its button already, money paid before
        // a restart has no card, and a reward without gears skips the gear card. Looking at the
        // button first lets the helper start from any of these points.
        if (s->_moneyNextButton->gameObject()->activeSelf()) {
            s->HandleMoneyNextButtonClick();
            Step(1.2f);
        }
        if (s->_gearNextButton->gameObject()->activeSelf()) {
            s->HandleGearNextButtonClick();
            Step(1.2f);
        }
        // Taps the chest at most once a second, and just when the stage takes taps. The limit of
        // eight rounds keeps a stage that does not open its claim button from hanging the test;
        // the caller's own checks then fail instead.
        for (int i = 0; i < 8 && !s->ClaimOpen(); ++i) {
            if (s->AcceptsTaps()) s->OnClickChest();
            Step(1.0f);
        }
        Step(1.5f);  // the coins land
    }
};

TEST_F(OrdersScreenTest, AddButtonsFollowStockAndNeed) {
    AtLevel(2);
    OrderPanelController* p = First();
    ASSERT_TRUE(p);
    struct Case {
        int stock, need;
        bool pack;
        int stockAfter, needAfter;
        bool addInteractableAfter;
    };
    // One press of the pack button moves ten pieces: 12 in stock against 15 needed leaves 2 and 5.
    // The single add button then takes over, and it can be pressed only while both stock and need
    // remain, so it is off in the second case (need 0) and in the third (stock 0).
    const Case cases[] = {{12, 15, true, 2, 5, true}, {12, 10, true, 2, 0, false}, {10, 19, true, 0, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stock) + "/" + std::to_string(c.need));
        ClearLoosePlanks();
        // Planks loaded by the previous case lie on the ship's stacks while its leftovers lie
        // loose, so both places are emptied to make the stock exactly what the case asks for.
        Cargo()->ClearStacks();
        PlankOrder(p, c.need);
        Planks(c.stock);
        p->HandleInventoryUpdated();
        EXPECT_EQ(p->AvailableStock(), c.stock);
        EXPECT_EQ(Shown(p->_addPackButton), c.pack);
        EXPECT_EQ(Shown(p->_addButton), !c.pack);
        p->HandleAddPackButtonClick();
        EXPECT_EQ(p->AvailableStock(), c.stockAfter);
        EXPECT_EQ(p->GetNeededResourceAmount(), c.needAfter) << "no more than the order needs";
        EXPECT_FALSE(Shown(p->_addPackButton));
        EXPECT_TRUE(Shown(p->_addButton));
        EXPECT_EQ(p->_addButton->interactable, c.addInteractableAfter);
        // The second case fills its order completely, so the celebration has to finish before the
        // same panel gets another order.
        Step(kCelebration);
    }

    // Nothing at hand; then pieces on a vehicle or in flight are not stock.
    ClearLoosePlanks();
    Cargo()->ClearStacks();
    PlankOrder(p, 5);
    p->HandleInventoryUpdated();
    EXPECT_TRUE(Shown(p->_addButton));
    EXPECT_FALSE(p->_addButton->interactable);
    std::vector<Resource*> pieces = Planks(3);
    pieces[0]->SetCollected(true);
    // The move lasts five seconds and just 0.1 passes before the presses, so this piece is still
    // in flight when they come. The first piece is ruled out by being collected, which leaves one
    // of the three as stock although the register counts them all.
    Tween::Move(pieces[1]->transform(), {40, 0, 40}, 5.0f);
    Step(0.1f);
    EXPECT_EQ(Register()->GetResourceCount(ResourceType::PLANK), 3);
    EXPECT_EQ(p->AvailableStock(), 1);
    p->HandleAddButtonClick();
    // The handlers are called directly, past the button's interactable flag. The second press
    // therefore tests that the handler itself loads nothing when no piece at rest is left.
    p->HandleAddButtonClick();
    EXPECT_EQ(p->LoadedResourceAmount(), 1) << "only the piece at rest went";
    EXPECT_EQ(pieces[2]->transform()->parent(), Cargo()->GetStackController(ResourceType::PLANK)->transform());
    EXPECT_NE(pieces[0]->transform()->parent(), Cargo()->GetStackController(ResourceType::PLANK)->transform());
}

TEST_F(OrdersScreenTest, ProgressTexts) {
    AtLevel(2);
    OrderPanelController* p = First();
    PlankOrder(p, 4);
    EXPECT_EQ(p->_progressViewResourceAmountText->text, "0/4");
    EXPECT_EQ(p->_progressViewRewardText->text, "$100");
    Planks(1);
    p->HandleAddButtonClick();
    EXPECT_EQ(p->_progressViewResourceAmountText->text, "1/4");
    // One of four pieces gives 1 / 4 = 0.25 on the slider and 25 in the text, which puts the
    // percent sign in front of the number.
    EXPECT_FLOAT_EQ(p->_progressSlider->value(), 0.25f);
    EXPECT_EQ(p->_progressPercentText->text, "%25");
}

TEST_F(OrdersScreenTest, BoostOncePerOrderAndKeptAcrossARestart) {
    AtLevel(2);
    OrderPanelController* p = First();
    struct Case {
        int gears, bonus;
    };
    // The bonus is half the gears, with a tie going to the even number: 5 gives 2.5 and so 2,
    // while 7 gives 3.5 and so 4. Cutting off the fraction would give 3 for 7, and rounding ties
    // up would give 3 for 5.
    for (const Case& c : {Case{5, 2}, Case{7, 4}, Case{4, 2}, Case{0, 0}})
        EXPECT_EQ(OrderPanelController::BoostGearBonus(c.gears), c.bonus) << c.gears;

    PlankOrder(p, 4, 100, 5);
    const int money = Screen()->TotalMoneyReward(), gears = Screen()->TotalGearReward();
    const int slot = p->PanelData().id;
    // Each of these two events is wrong in one respect: the first has the right ad type with
    // another slot, the second the right slot with another ad type. The slot travels as an int
    // inside std::any.
    Ads()->OnRewarded.Raise(AdType::ORDER_BOOST_AD, {std::any(slot + 1)});
    Ads()->OnRewarded.Raise(AdType::SHIP_TIME_REDUCTION_AD, {std::any(slot)});
    EXPECT_EQ(p->Order()->reward, 100) << "another slot or ad type is ignored";
    Ads()->OnRewarded.Raise(AdType::ORDER_BOOST_AD, {std::any(slot)});
    EXPECT_EQ(p->_progressViewRewardText->text, "200");
    EXPECT_EQ(Screen()->TotalMoneyReward(), money + 100);
    EXPECT_EQ(Screen()->TotalGearReward(), gears + 2);
    // The order keeps its own 5 gears and the bonus of 2 goes into the screen's total alone,
    // whereas the money reward is doubled on the order itself.
    EXPECT_EQ(p->Order()->gearReward, 5);
    EXPECT_FALSE(Shown(p->_boostButton));
    Ads()->OnRewarded.Raise(AdType::ORDER_BOOST_AD, {std::any(slot)});
    EXPECT_EQ(p->Order()->reward, 200) << "a second video is refused";
    EXPECT_EQ(Screen()->TotalMoneyReward(), money + 100);

    Reopen();
    p = First();
    ASSERT_TRUE(p->HasOrder());
    EXPECT_EQ(p->Order()->reward, 200);
    EXPECT_TRUE(p->Data()->AdWatched());
    EXPECT_FALSE(Shown(p->_boostButton));
    // Level 2 has a single panel, so after the restart the totals can be checked as plain values:
    // the doubled 200 money, and 5 gears plus the bonus of 2. A bonus lost on loading, or added
    // twice, would show here.
    EXPECT_EQ(Screen()->TotalMoneyReward(), 200);
    EXPECT_EQ(Screen()->TotalGearReward(), 5 + 2);
}

TEST_F(OrdersScreenTest, ARestoredCompletePanelIsHiddenAndCountedWithoutIcons) {
    AtLevel(2);
    OrderPanelController* p = First();
    Load(p, p->GetNeededResourceAmount());
    ASSERT_TRUE(p->IsCompleted());
    EXPECT_EQ(p->OrderBox()->State(), OrderBoxState::Complete) << "after the icons landed";
    EXPECT_FALSE(p->gameObject()->activeSelf());
    Reopen();
    p = First();
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_EQ(p->OrderBox()->State(), OrderBoxState::Complete);
    EXPECT_EQ(Screen()->CompletedOrderCounter(), 1);
    EXPECT_TRUE(Screen()->SendButtonInteractable());
    // Leaves time for a celebration started by the restore to show its icons; counting at once
    // could miss them. Children that are present but inactive are not counted.
    Step(1.0f);
    int icons = 0;
    for (Transform* c : Screen()->_completedOrderParent->children())
        if (c->gameObject()->activeSelf()) ++icons;
    EXPECT_EQ(icons, 0);
}

TEST_F(OrdersScreenTest, TheTutorialGiftIsCappedByTheWarehouse) {
    AtLevel(2);
    OrderPanelController* p = First();
    PlankOrder(p, 4);
    StackController* stack = Warehouse()->_stackController.Get();
    ASSERT_TRUE(stack);
    const int room = stack->AmountRemaning();
    ASSERT_GT(room, 2);
    // Fills the warehouse part of the way with logs and reads the space left instead of assuming
    // how much a log takes up. With room for 20 this adds 9 logs; were 11 places left the gift
    // would be the full 5, were 2 left it would be 2.
    Warehouse()->AddResource(ResourceType::LOG, (room - 2) / 2, false);
    const int left = stack->AmountRemaning();
    const int before = WarehouseController::SavedCount(*Warehouse()->Data(), ResourceType::PLANK);
    // Turning the tutorial on both stores the gift in the warehouse's saved data and moves the add
    // button under the tutorial panel. Turning it off has to put the button back under the
    // progress view.
    p->SetTutorialPanel(true);
    const int gift = WarehouseController::SavedCount(*Warehouse()->Data(), ResourceType::PLANK) - before;
    EXPECT_EQ(gift, std::min(5, left));
    EXPECT_TRUE(p->tutorialPanel->activeSelf());
    EXPECT_EQ(p->_addButton->transform()->parent(), p->tutorialPanel->transform());
    p->SetTutorialPanel(false);
    EXPECT_EQ(p->_addButton->transform()->parent(), p->_progressView->transform());
}

TEST_F(OrdersScreenTest, BonusRewardsAreDrawnOnceAndShownUntilClaimed) {
    AtLevel(2);
    Voyage();
    auto& record = Screen()->Record();
    EXPECT_TRUE(record.RewardTypes().empty());
    Screen()->Show();
    ASSERT_EQ(record.RewardTypes().size(), 3u);
    // Copies, while record is a reference to the live data. After the screen is hidden and shown
    // again, comparing the two proves that nothing was drawn anew.
    const auto types = record.RewardTypes();
    const auto amounts = record.RewardAmounts();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(types[i], 7);
        EXPECT_LE(types[i], 10);
        EXPECT_GE(amounts[i], 20);
        EXPECT_LE(amounts[i], 49);
    }
    ASSERT_EQ(Stage()->RewardElements().size(), 3u);
    const std::string first = Stage()->RewardElements()[0]->context->text;
    EXPECT_EQ(first, OrderUIController::BonusRewardEvent(types[0], amounts[0]).Name);
    Screen()->Hide();
    Screen()->Show();
    EXPECT_EQ(record.RewardTypes(), types);
    EXPECT_EQ(record.RewardAmounts(), amounts);
    EXPECT_EQ(Stage()->RewardElements()[0]->context->text, first);

    // With one saved pair the rest is drawn and saved.
    record.ClearRewards();
    // Kind 9 is a cant, so the pair reads "21 Cants". The saved pair must keep its place at the
    // front while the two missing ones are drawn behind it.
    record.AddReward(9, 21);
    Screen()->ShowRewardView();
    ASSERT_EQ(record.RewardTypes().size(), 3u);
    EXPECT_EQ(record.RewardTypes()[0], 9);
    EXPECT_EQ(Stage()->RewardElements()[0]->context->text, "21 Cants");

    struct Kind {
        int kind;
        const char* name;
        ResourceType wood;
    };
    // Kind 9 was covered just above. Kind 3 lies outside the drawn range of 7 to 10 and shows the
    // fallback: an empty name, with logs as the wood.
    for (const Kind& k : {Kind{7, "2 Logs", ResourceType::LOG}, Kind{8, "2 Debarked Logs", ResourceType::DEBARKED_LOG},
                          Kind{10, "2 Planks", ResourceType::PLANK}, Kind{3, "", ResourceType::LOG}}) {
        EXPECT_EQ(OrderUIController::BonusRewardEvent(k.kind, 2).Name, k.name);
        EXPECT_EQ(OrderUIController::BonusWood(k.kind), k.wood);
    }
}

TEST_F(OrdersScreenTest, TheStageTextsPaymentsAndClaim) {
    AtLevel(2);
    Voyage();
    auto& record = Screen()->Record();
    // With the number of bonus rewards lowered to two, the two pairs saved below are the full set
    // and nothing random is drawn, so texts and stock can be checked exactly.
    Screen()->_bonusRewardAmount = 2;
    record.AddReward(10, 3);
    record.AddReward(7, 2);
    record.SetMoneyReward(1250);
    record.SetGearReward(1);
    // Writing the record does not by itself tell the stage, so the event hands it the same 1250
    // money and 1 gear that were just saved.
    Screen()->OnOrderRewardSet.Raise(1250, 1);
    const int money = Stats()->CurrentMoney(), gears = Stats()->BladeCurrency();
    const int planks = WarehouseController::SavedCount(*Warehouse()->Data(), ResourceType::PLANK);
    const int logs = WarehouseController::SavedCount(*Warehouse()->Data(), ResourceType::LOG);

    Screen()->Show();
    OrderRewardStageController* s = Stage();
    EXPECT_EQ(s->_moneyText->text, "$1250");
    EXPECT_FALSE(Screen()->_backButton->gameObject()->activeSelf());
    Step(1.2f);
    ASSERT_TRUE(s->_moneyNextButton->gameObject()->activeSelf());
    s->HandleMoneyNextButtonClick();
    EXPECT_EQ(s->_gearText->text, "1 Gear");
    EXPECT_EQ(record.MoneyReward(), 0) << "paid money leaves the saved totals";
    PlayStage();
    EXPECT_EQ(record.GearReward(), 0);
    EXPECT_EQ(s->topText->text, "REWARDS");
    // The two bonus pairs come first in their saved order, then the money, then the gears, which
    // makes four cards.
    ASSERT_EQ(s->RewardElements().size(), 4u);
    EXPECT_EQ(s->RewardElements()[0]->context->text, "3 Planks");
    EXPECT_EQ(s->RewardElements()[2]->context->text, "1250$");
    EXPECT_EQ(s->RewardElements()[3]->context->text, "1 Gear");
    EXPECT_EQ(Stats()->CurrentMoney(), money + 1250);
    EXPECT_EQ(Stats()->BladeCurrency(), gears + 1);
    ASSERT_TRUE(s->ClaimOpen());

    s->HandleClaimButtonClick();
    // A second press must change nothing: the warehouse checks below expect exactly 3 planks and 2
    // logs more, not twice that.
    s->HandleClaimButtonClick();
    EXPECT_TRUE(Screen()->RewardClaimed());
    EXPECT_TRUE(Screen()->_backButton->gameObject()->activeSelf());
    EXPECT_EQ(WarehouseController::SavedCount(*Warehouse()->Data(), ResourceType::PLANK), planks + 3);
    EXPECT_EQ(WarehouseController::SavedCount(*Warehouse()->Data(), ResourceType::LOG), logs + 2);
    EXPECT_TRUE(record.RewardTypes().empty());
    ASSERT_FALSE(Panels().empty());
    for (OrderPanelController* p : Panels()) {
        EXPECT_TRUE(p->HasActiveOrder());
        EXPECT_FALSE(p->IsCompleted()) << "all orders renewed";
        EXPECT_EQ(p->LoadedResourceAmount(), 0);
    }
    Screen()->SetRewardClaimed(true);
    EXPECT_EQ(WarehouseController::SavedCount(*Warehouse()->Data(), ResourceType::PLANK), planks + 3)
        << "a pair pays once";
}

TEST_F(OrdersScreenTest, WithoutGearsTheMoneyCardOpensTheChest) {
    AtLevel(2);
    Voyage();
    Screen()->Record().SetMoneyReward(800);
    // With no gears to hand out, the money card's button has to lead straight to the chest,
    // without a gear card in between.
    Screen()->Record().SetGearReward(0);
    Screen()->OnOrderRewardSet.Raise(800, 0);
    const int money = Stats()->CurrentMoney();
    Screen()->Show();
    OrderRewardStageController* s = Stage();
    Step(1.2f);
    s->HandleMoneyNextButtonClick();
    EXPECT_FALSE(s->_gear->gameObject()->activeSelf());
    Step(1.2f);
    EXPECT_TRUE(s->AcceptsTaps()) << "the chest is up";
    PlayStage();
    EXPECT_EQ(Stats()->CurrentMoney(), money + 800);
    EXPECT_EQ(s->RewardElements().size(), 4u) << "three bonus rewards and the money";
}

TEST_F(OrdersScreenTest, PaidRestartedPaysNothingAgainAndTheClaimRenewsTheOrders) {
    AtLevel(2);
    const int level = Stats()->Level();
    Voyage();
    const int voyageMoney = Screen()->Record().MoneyReward();
    ASSERT_GT(voyageMoney, 0);
    Screen()->Show();
    Step(1.2f);
    Stage()->HandleMoneyNextButtonClick();
    // The restart comes in the middle of the stage, with the money paid and the bonus rewards
    // drawn but not yet claimed. The balance is read after this wait so that it includes the
    // payment.
    Step(2.0f);
    const int money = Stats()->CurrentMoney();
    const auto types = Screen()->Record().RewardTypes();

    Reopen();
    EXPECT_EQ(Stats()->Level(), level);
    EXPECT_TRUE(Panels().empty()) << "no pass while the reward waits";
    EXPECT_EQ(Stage()->MoneyReward(), 0);
    Screen()->Show();
    EXPECT_EQ(Screen()->Record().RewardTypes(), types) << "the same rewards";
    PlayStage();
    EXPECT_EQ(Stats()->CurrentMoney(), money) << "nothing paid twice";
    Stage()->HandleClaimButtonClick();
    // The claim is what starts the next order pass; until then the restarted game has no panels.
    // Level 2 allows one order.
    ASSERT_EQ(Panels().size(), 1u);
    EXPECT_TRUE(Panels()[0]->HasActiveOrder());
    EXPECT_FALSE(Panels()[0]->IsCompleted()) << "a delivered order is not sent again";
    EXPECT_EQ(Panels()[0]->LoadedResourceAmount(), 0);
}

TEST_F(OrdersScreenTest, ANewSlotComesAtTheNextPassWithTheTotalsRebuilt) {
    AtLevel(4);
    ASSERT_EQ(Panels().size(), 2u);
    Load(Panels()[0], 1);
    Stats()->data->SetLevel(5);
    // The third slot belongs to level 5, but the level event alone must not add it. The pass run
    // by AssignOrders does.
    Stats()->OnLevelUpdated.Raise();
    EXPECT_EQ(Panels().size(), 2u) << "not before the next pass";
    Orders()->AssignOrders();
    ASSERT_EQ(Panels().size(), 3u);
    int money = 0, gears = 0, ordered = 0;
    for (OrderPanelController* p : Panels()) {
        // The sums are taken over all three panels, two of which were in the totals before the
        // pass. Adding them again on top of the old totals would make the screen's values larger
        // than these.
        money += p->Order()->reward;
        gears += p->Order()->gearReward;
        ordered += p->OrderItemAmount();
    }
    EXPECT_EQ(Screen()->TotalMoneyReward(), money) << "each order counted once";
    EXPECT_EQ(Screen()->TotalGearReward(), gears);
    EXPECT_EQ(Button()->_orderCount, 3);
    EXPECT_EQ(Button()->_orderResourceCount, ordered);
    EXPECT_EQ(Panels()[0]->LoadedResourceAmount(), 1);
}

TEST_F(OrdersScreenTest, StartUpWithTheShipAwaySavesTheRebuiltTotals) {
    AtLevel(3);
    int money = 0;
    for (OrderPanelController* p : Panels()) money += p->Order()->reward;
    SendAll();
    Screen()->Record().SetMoneyReward(1);  // a stale copy is rebuilt from the orders
    Reopen();
    EXPECT_FALSE(Yard()->ShipInHarbour());
    // While the ship is away the two orders of level 3 are restored with their panels, unlike a
    // restart with a returned ship and an unclaimed reward, where there are none.
    EXPECT_EQ(Panels().size(), 2u);
    EXPECT_EQ(Screen()->TotalMoneyReward(), money);
    EXPECT_EQ(Screen()->Record().MoneyReward(), money);
    EXPECT_TRUE(Screen()->ShipDeparted());
}

}  // namespace

namespace {

TEST_F(OrdersScreenTest, TheFirstShipmentsTutorialAndCameraShots) {
    AtLevel(2);
    Started();
    OrderPanelController* p = First();
    // Two planks make the two tutorial steps separate: the first press finishes the adding step,
    // the second completes the order and starts the sending step.
    PlankOrder(p, 2);
    Screen()->Show();
    ASSERT_TRUE(Tutorial()->EventIsActive("PerformOrderAddition"));
    EXPECT_TRUE(Screen()->tutorialPanel->activeSelf());
    EXPECT_EQ(Screen()->_tutorialText->text, "Add resources and complete orders");
    EXPECT_EQ(Screen()->_backButton->transform()->parent(), Screen()->tutorialPanel->transform());
    Step(0.5f);  // the panels pop in; the warehouse gift registers
    EXPECT_TRUE(p->tutorialPanel->activeSelf());
    p->HandleInventoryUpdated();
    ASSERT_TRUE(p->_addButton->interactable) << "the gift can be loaded";
    p->HandleAddButtonClick();
    EXPECT_TRUE(Tutorial()->EventIsCompleted("PerformOrderAddition"));
    EXPECT_FALSE(p->tutorialPanel->activeSelf());
    p->HandleAddButtonClick();
    Step(kCelebration);
    ASSERT_TRUE(p->IsCompleted());
    ASSERT_TRUE(Tutorial()->EventIsActive("OpenShipUIForOrder"));
    EXPECT_EQ(Screen()->_tutorialText->text, "Order completed! Send the ship");
    EXPECT_TRUE(Screen()->hand->activeSelf());
    // For this step the ship button is moved under the tutorial's own parent. Pressing it must
    // take it out again, which is checked after the click.
    EXPECT_EQ(Screen()->_shipButton->transform()->parent(), Screen()->_shipButtonTutorialParent.Get());
    EXPECT_TRUE(Screen()->_completedView->gameObject()->activeSelf());

    Screen()->HandleShipButtonClick();
    EXPECT_TRUE(Tutorial()->EventIsCompleted("OpenShipUIForOrder"));
    EXPECT_FALSE(Screen()->IsShowing()) << "the departure shot closes the screen";
    EXPECT_NE(Screen()->_shipButton->transform()->parent(), Screen()->_shipButtonTutorialParent.Get());
    ASSERT_TRUE(CameraController::Instance()->CurrentCamera());
    EXPECT_EQ(CameraController::Instance()->CurrentCamera()->gameObject()->name(), "ShipyardCamera");
    // The shot ends on a timer, so the test waits its full length plus a small margin before
    // expecting the step to be completed and the follow camera to be back.
    Step(OrderUIController::kCameraShotTime + 0.2f);
    EXPECT_TRUE(Tutorial()->EventIsCompleted("ShowShipDepart"));
    EXPECT_EQ(CameraController::Instance()->CurrentCamera()->gameObject()->name(), "FollowCamera");

    // Back from the voyage the claim starts the warehouse shot.
    RunCoarse(Screen()->TotalDeliveryTime() + 3);
    ASSERT_FALSE(Screen()->RewardClaimed());
    Screen()->Show();
    PlayStage();
    Stage()->HandleClaimButtonClick();
    EXPECT_TRUE(Tutorial()->EventIsActive("ShowWarehouse"));
    EXPECT_FALSE(Screen()->IsShowing());
    Step(OrderUIController::kCameraShotTime + 0.2f);
    EXPECT_TRUE(Tutorial()->EventIsCompleted("ShowWarehouse"));
    EXPECT_EQ(CameraController::Instance()->CurrentCamera()->gameObject()->name(), "FollowCamera");
}

TEST_F(OrdersScreenTest, CompletingTheLastOrderWithTheScreenClosedStartsNoStep) {
    AtLevel(2);
    Started();
    // The order is completed through the fixture without the screen being shown. The completed
    // view still has to turn on, but the sending step, which started in the test above with the
    // screen open, must stay off.
    Load(First(), First()->GetNeededResourceAmount());
    EXPECT_TRUE(Screen()->_completedView->gameObject()->activeSelf());
    EXPECT_FALSE(Tutorial()->EventIsActive("OpenShipUIForOrder"));
    EXPECT_FALSE(Screen()->tutorialPanel->activeSelf());
}

}  // namespace
