// The auto harvester on Map_1: placed behind its unlock spot by the remote switch, its target
// list, rest and day change, the log cap with the HUD widget, the upgrades, the level-gated
// reveal, the rental with its countdown and saved cut time; and the formulas behind them.
#include "WorldFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdTimerManager.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/maps/UnlockController.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/forest/TreeController.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/AutoHarvesterAI.h"
#include "game/world/vehicles/AutoHarvesterController.h"
#include "game/world/vehicles/AutoHarvesterUI.h"
#include "game/world/vehicles/UpgradeCenter.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/ui/UpgradeUI.h"

namespace {

// The map tests load Map_1 through LoadMap, which fills `forest`, then buy the vehicle's spot
// through Unlock, which fills `controller`. From there they raise events or call controller
// methods directly, and advance frames with Step or time with Run before checking the result. The
// tests that check saved state load the map again after Restart and take the controller from its
// singleton, without a second purchase. The two text tests need no map and check static formulas.
struct AutoHarvesterMap : WorldFixture {
    AutoHarvesterController* controller = nullptr;
    TreeSystem::Forest* forest = nullptr;

    // The switch is written before the scene loads, and Unlock reads the same value later to
    // choose the spot. A failed ASSERT leaves only this helper, so the calling test still runs on.
    void LoadMap(bool permanent = true) {
        ABParameters::PERMANENT_AUTO_HARVESTER_ON = permanent;
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Step();
        // The tutorial goes before the 1.5 s run, so it takes no part in the start of the day.
        if (auto* tutorial = TutorialManager::Instance()) engine->DestroyImmediate(tutorial);
        Run(1.5f);  // the transition screen starts the day
        forest = ForestManager::Instance()->CurrentForest();
        ASSERT_TRUE(forest);
    }
    // Buys the spot and lets the placed vehicle start.
    void Unlock() {
        // The permanent and the rented form have separate spots. This reads the switch that
        // LoadMap wrote, so LoadMap has to come first.
        const std::string spot = ABParameters::PERMANENT_AUTO_HARVESTER_ON ? "AutoHarvesterP" : "AutoHarvesterR";
        UnlockSystem::UnlockController* lock = nullptr;
        for (auto* c : engine->FindObjectsOfType<UnlockSystem::UnlockController>(true))
            if (c->Id() == spot) lock = c;
        ASSERT_TRUE(lock) << spot;
        lock->DebugUnlock();
        // The singleton is null until the spot is bought, so it is read only after two frames have
        // passed.
        Step(2);
        controller = AutoHarvesterController::Instance();
        ASSERT_TRUE(controller);
    }
    // Gives null when the other form was placed or `controller` is still null, so tests use it
    // both as a cast and as a check of the form.
    AutoHarvesterPermanent* Permanent() { return dynamic_cast<AutoHarvesterPermanent*>(controller); }
    AutoHarvesterRewarded* Rented() { return dynamic_cast<AutoHarvesterRewarded*>(controller); }
    AutoHarvesterAI* AI() { return controller->autoHarvesterAI.Get(); }
    // Tests where it is going, not whether it has arrived. The tolerance grows with the rest
    // point's height, so a target on the ground below it still counts: with the point at y = 2 and
    // the target straight below at y = 0, the distance 2 is under 1 + 2.
    bool HeadingForRest() {
        return !AI()->isTargetingTree && glm::length(AI()->targetPosition - controller->restPoint->position()) <
                                              1.0f + glm::length(controller->restPoint->position().y);
    }
    VehiclePawn* HarvesterPawn() { return engine->FindObjectOfType<VehicleEngine::VehicleHarvester>(true); }
    // Empty entries and completed trees are left out, which gives the size expected of the
    // controller's target list.
    int Uncut(TreeSystem::TreeArea* area) {
        int n = 0;
        for (auto& t : area->Trees)
            if (t && !t->Completed) ++n;
        return n;
    }
};

TEST_F(AutoHarvesterMap, TheRemoteSwitchPicksTheFormBehindTheSpot) {
    for (bool permanent : {true, false}) {
        // Restarting before each load gives the second form a world without the first one's
        // controller, as the null check below confirms.
        Restart();
        LoadMap(permanent);
        EXPECT_EQ(AutoHarvesterController::Instance(), nullptr) << "nothing works before the spot is bought";
        Unlock();
        EXPECT_EQ(Permanent() != nullptr, permanent);
        EXPECT_EQ(Rented() != nullptr, !permanent);
        EXPECT_EQ(controller->requiredLevel, 3);
        EXPECT_EQ(controller->Price(), 300);
    }
}

TEST_F(AutoHarvesterMap, TargetsTheFirstUncutAreaSkippingCutTreesThenRestsInTheHarvester) {
    LoadMap();
    TreeSystem::TreeArea* area = forest->GetTreeArea(false);
    // Tree 0 is felled in advance and tree 1 becomes the expected target, so the area needs enough
    // trees to leave work after both.
    ASSERT_TRUE(area && area->Trees.size() >= 3);
    area->Trees[0]->Enter(nullptr, 0, {}, true);  // cut by someone else first
    Step();
    Unlock();
    Run(1.2f);  // the repeating check's first call
    ASSERT_TRUE(controller->IsWorking());
    // The tree felled in advance must be missing from the list: an area of five trees gives four
    // targets.
    EXPECT_EQ(static_cast<int>(controller->targetTrees.size()), Uncut(area));
    EXPECT_TRUE(AI()->isTargetingTree);
    EXPECT_NEAR(AI()->targetPosition.x, area->Trees[1]->transform()->position().x, 1e-4);

    // It drives until the saw, not the body, is within 0.35 of the trunk, then swings in and cuts.
    Run(20);
    EXPECT_TRUE(area->Trees[1]->Completed) << "the first uncut tree is cut";
    // A lower bound, because 20 s may be enough for more than one tree.
    EXPECT_GE(forest->AutoCuttedLogsInForestCount(), 1);

    // The player takes the harvester: the auto harvester rests and stays so.
    VehicleChangerPoint::Instance()->OnVehicleChanged.Raise(HarvesterPawn(), 0);
    EXPECT_FALSE(controller->IsWorking());
    EXPECT_TRUE(HeadingForRest());
    // Six seconds is longer than the five-second restart delay after a day change, so a restart by
    // timer would show here.
    Run(6);
    EXPECT_FALSE(controller->IsWorking()) << "no work while the player is in the harvester";
}

TEST_F(AutoHarvesterMap, AnAreaCutOutMovesOnToTheNextAndAnEmptyForestRests) {
    LoadMap();
    Unlock();
    TreeSystem::TreeArea* first = forest->GetTreeArea(false);
    ASSERT_TRUE(first);
    for (auto& t : first->Trees) t->Enter(nullptr, 0, {}, true);
    Step(2);
    // Called by hand instead of waiting for the repeating check, which first runs about a second
    // after the unlock. The felled area has no uncut tree left, so the list must now come from the
    // next one.
    controller->InitTrees();
    TreeSystem::TreeArea* next = forest->GetTreeArea(false);
    ASSERT_NE(next, first);
    ASSERT_TRUE(next);
    EXPECT_TRUE(controller->IsWorking());
    EXPECT_EQ(static_cast<int>(controller->targetTrees.size()), Uncut(next));

    forest->CutForest();
    Step(2);
    // With the whole forest cut there is no area to take targets from, so the update has to end in
    // a drive to the rest point.
    controller->UpdateTarget(false);
    EXPECT_FALSE(controller->IsWorking()) << "no uncut area is left";
    EXPECT_TRUE(HeadingForRest());
}

TEST_F(AutoHarvesterMap, RestsHalfASecondAfterTheDayChangeAndWorksFiveSecondsLater) {
    LoadMap();
    Unlock();
    Run(1.2f);
    ASSERT_TRUE(controller->IsWorking());
    controller->OnNextDay();
    // The checks at 0.4 s and 0.6 s lie on either side of the half-second delay, so a stop made at
    // once by OnNextDay would fail the first of them.
    Run(0.4f);
    EXPECT_TRUE(controller->IsWorking());
    Run(0.2f);
    EXPECT_FALSE(controller->IsWorking());
    // The repeating check is stopped meanwhile, so only the day change's own call restarts it.
    controller->CancelInvoke("CheckShouldWork");
    // This brings the time since the day change to 5.4 s, just short of the restart at 0.5 + 5 =
    // 5.5 s. The next 0.3 s makes it 5.7 s and crosses that point.
    Run(4.8f);
    EXPECT_FALSE(controller->IsWorking());
    Run(0.3f);
    EXPECT_TRUE(controller->IsWorking());
}

TEST_F(AutoHarvesterMap, TheCapStopsItShowsNoLogsLeftAndACollectionRestartsIt) {
    LoadMap();
    Unlock();
    AutoHarvesterPermanent* p = Permanent();
    ASSERT_TRUE(p);
    HUD* hud = HUD::Instance();
    // The counter is set straight to the capacity instead of felling that many trees. The widget
    // shows capacity minus this count, so it has to read 0 once both handlers have run.
    forest->autoCuttedLogsInForestCount = p->logCapacity;
    p->CheckCapacity();
    p->OnTreeCutted();
    EXPECT_TRUE(p->capText->activeSelf());
    EXPECT_FALSE(controller->IsWorking());
    EXPECT_TRUE(hud->pAutoOff->activeSelf());
    EXPECT_FALSE(hud->pAutoOn->activeSelf());
    EXPECT_EQ(hud->pAutoLogCount->text, "0");
    Run(6);
    EXPECT_FALSE(controller->IsWorking()) << "capped: the repeating check is off";

    // The loader picks one up: the count falls, the load changes, work starts a second later.
    forest->autoCuttedLogsInForestCount -= 1;
    // The count is lowered before the event is raised, because the handler works from it: capacity
    // - (capacity - 1) leaves room for 1 log and lifts the cap.
    engine->FindObjectOfType<VehicleEngine::VehicleLoader>(true)->Collector()->OnUpdated.Raise();
    EXPECT_FALSE(p->capText->activeSelf());
    EXPECT_EQ(hud->pAutoLogCount->text, "1");
    EXPECT_TRUE(hud->pAutoOn->activeSelf());
    // The two runs end at 0.9 s and 1.1 s, on either side of the one-second delay before work
    // resumes.
    Run(0.9f);
    EXPECT_FALSE(controller->IsWorking());
    Run(0.2f);
    EXPECT_TRUE(controller->IsWorking());
}

TEST_F(AutoHarvesterMap, CapacityAndCutTimeFollowTheUpgradesWithTheExtraCapacityOnEveryPath) {
    LoadMap();
    Unlock();
    AutoHarvesterPermanent* p = Permanent();
    ASSERT_TRUE(p && p->vehicleUpgrade);
    const int base = ABParameters::AUTO_HARVESTER_DEFAULT_AMOUNT;
    // Without an upgrade the capacity is the default amount plus the fixed extra, with no step
    // added.
    EXPECT_EQ(p->logCapacity, base + AutoHarvesterPermanent::kExtraCapacity);
    EXPECT_FLOAT_EQ(p->CutTime(), Config().PermanentCutTime);

    auto* cap = p->vehicleUpgrade->FindEvent(VehicleEngine::UpgradeType::AutoHarvesterCapacity);
    auto* speed = p->vehicleUpgrade->FindEvent(VehicleEngine::UpgradeType::AutoHarvesterSpeed);
    ASSERT_TRUE(cap && speed);
    ASSERT_TRUE(p->vehicleUpgrade->Upgrade(VehicleEngine::UpgradeType::AutoHarvesterCapacity));
    ASSERT_TRUE(p->vehicleUpgrade->Upgrade(VehicleEngine::UpgradeType::AutoHarvesterSpeed));
    // One upgrade adds one step, cut to a whole number, and the fixed extra is still counted once
    // rather than again with each upgrade.
    const int grown = base + static_cast<int>(cap->stats->AmountOfIncrease) + AutoHarvesterPermanent::kExtraCapacity;
    EXPECT_EQ(p->logCapacity, grown);
    EXPECT_FLOAT_EQ(p->CutTime(), Config().PermanentCutTime + speed->stats->AmountOfIncrease);
    // No tree is cut and no log collected after the upgrade, so the upgrade itself must have
    // refreshed the label.
    EXPECT_EQ(HUD::Instance()->pAutoLogCount->text, std::to_string(grown - forest->AutoCuttedLogsInForestCount()));

    // Saved, and the same after a restart.
    const float faster = Config().PermanentCutTime + speed->stats->AmountOfIncrease;
    // `grown` and `faster` are plain numbers worked out beforehand, so the checks after Restart do
    // not go through `p`, `cap` or `speed`, which were fetched from the previous world.
    DataManager::Instance()->SaveData();
    Restart();
    LoadMap();
    // Unlock is not called this time: the controller has to come from the saved purchase alone.
    controller = AutoHarvesterController::Instance();
    ASSERT_TRUE(Permanent()) << "a bought spot places its vehicle at the next load";
    EXPECT_EQ(Permanent()->logCapacity, grown);
    EXPECT_FLOAT_EQ(Permanent()->CutTime(), faster);
}

TEST_F(AutoHarvesterMap, TheButtonCameraWidgetAndUpgradeTabWaitForTheRequiredLevel) {
    LoadMap();
    Unlock();
    AutoHarvesterPermanent* p = Permanent();
    auto* button = AutoHarvesterButton::Instance();
    auto* center = engine->FindObjectOfType<UpgradeCenter>(true);
    auto* screen = engine->FindObjectOfType<UpgradeUI>(true);
    ASSERT_TRUE(p && button && center && screen);
    Run(1.2f);
    EXPECT_TRUE(controller->IsWorking()) << "it works below the level too";
    EXPECT_FALSE(p->isVisibilityChecked);
    EXPECT_FLOAT_EQ(button->_canvasGroup->alpha(), 0);
    EXPECT_FALSE(button->_canvasGroup->blocksRaycasts);
    EXPECT_FALSE(HUD::Instance()->pAutoPanel->activeSelf());
    EXPECT_FALSE(screen->TabOffered(UpgradeUI::AutoHarvesterTab));

    // Level 2 shows that the level event by itself reveals nothing; only reaching level 3 does.
    // The event is raised by hand after the level is written into the data.
    for (int level : {2, 3}) {
        Stats()->data->SetLevel(level);
        Stats()->OnLevelUpdated.Raise();
        EXPECT_EQ(p->isVisibilityChecked, level >= 3) << level;
    }
    EXPECT_FLOAT_EQ(button->_canvasGroup->alpha(), 1);
    EXPECT_TRUE(button->_canvasGroup->interactable);
    EXPECT_TRUE(HUD::Instance()->pAutoPanel->activeSelf());
    EXPECT_TRUE(screen->TabOffered(UpgradeUI::AutoHarvesterTab));
    EXPECT_EQ(AutoHarvesterCameraController::Instance()->_vCam->follow.Get(), AI()->transform()) << "it follows the vehicle";
}

// Seconds are cut, not rounded: 125.7 becomes 125 = 2 * 60 + 5, so "02:05". Half a second still
// shows "00:00", while zero and below give an empty label.
TEST(AutoHarvesterText, CountdownLabel) {
    const std::pair<float, const char*> cases[] = {
        {300, "05:00"}, {125.7f, "02:05"}, {59.9f, "00:59"}, {0.5f, "00:00"}, {0, ""}, {-0.01f, ""}};
    for (auto [seconds, text] : cases) EXPECT_EQ(AutoHarvesterRewarded::TimeText(seconds), text) << seconds;
}

TEST(AutoHarvesterText, UpgradeFormulas) {
    // base, step, level, extra -> capacity (the step times the levels is truncated)
    EXPECT_EQ(AutoHarvesterPermanent::CapacityFor(15, 2, 1, 10), 25);
    // Level 1 is the state without upgrades, so the step counts level - 1 times: 15 + 2 * 3 + 10 =
    // 31.
    EXPECT_EQ(AutoHarvesterPermanent::CapacityFor(15, 2, 4, 10), 31);
    EXPECT_EQ(AutoHarvesterPermanent::CapacityFor(15, 1.5f, 2, 10), 26);
    // The cut goes toward zero for negative steps too: -1.5 becomes -1, giving 14, where rounding
    // down would give 13.
    EXPECT_EQ(AutoHarvesterPermanent::CapacityFor(15, -1.5f, 2, 0), 14);
    EXPECT_FLOAT_EQ(AutoHarvesterPermanent::CutTimeFor(5, -0.25f, 1), 5);
    // Four steps above level 1: 5 - 0.25 * 4 = 4.
    EXPECT_FLOAT_EQ(AutoHarvesterPermanent::CutTimeFor(5, -0.25f, 5), 4);
}

TEST_F(AutoHarvesterMap, RentalForMoneyOrVideoRunsThreeHundredSecondsAndIsRestoredWithItsCutTime) {
    LoadMap(false);
    Unlock();
    AutoHarvesterRewarded* r = Rented();
    AutoHarvesterUI* ui = AutoHarvesterUI::Instance();
    ASSERT_TRUE(r && ui);
    EXPECT_FLOAT_EQ(r->CutTime(), Config().AutoCutTime);
    Run(1.2f);
    EXPECT_FALSE(r->IsWorking()) << "not rented yet";

    // Too little money: nothing is charged or rented.
    Stats()->data->SetMoney(r->Price() - 1);
    ui->TakeIt();
    // One unit short of the price is the closest refusal, and the money must stay exactly as it
    // was.
    EXPECT_EQ(Stats()->CurrentMoney(), r->Price() - 1);
    EXPECT_LE(r->RemainingTime(), 0);

    Stats()->data->SetMoney(r->Price() + 5);
    ui->TakeIt();
    // Starting from the price plus 5, a remainder of 5 shows that the price was charged exactly
    // once.
    EXPECT_EQ(Stats()->CurrentMoney(), 5);
    EXPECT_FLOAT_EQ(r->RemainingTime(), 300);
    EXPECT_FALSE(r->IsRewarded());
    EXPECT_FLOAT_EQ(r->CutTime(), Config().AutoCutTime);
    Step();
    // One frame has taken the time just below 300 s, and cutting the fraction turns that into 299
    // s.
    EXPECT_EQ(r->remainingTimeText->text, "04:59");
    auto* timer = AdTimerManager::Instance()->GetTimer(AdType::AUTO_HARVESTER_AD);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->gameObject()->activeSelf());
    Run(1.2f);
    EXPECT_TRUE(r->IsWorking());

    // The video form: the shorter cut time, saved and restored with the time left.
    ui->OnRewarded(AdType::AUTO_HARVESTER_AD, {});
    EXPECT_TRUE(r->IsRewarded());
    EXPECT_FLOAT_EQ(r->CutTime(), Config().AutoCutTimeRewarded);
    DataManager::Instance()->SaveData();
    Restart();
    LoadMap(false);
    controller = AutoHarvesterController::Instance();
    ASSERT_TRUE(Rented());
    EXPECT_TRUE(Rented()->IsRewarded());
    EXPECT_FLOAT_EQ(Rented()->CutTime(), Config().AutoCutTimeRewarded);
    // A lower bound, since the seconds simulated since the rental began have used up part of the
    // 300.
    EXPECT_GT(Rented()->RemainingTime(), 290);
    timer = AdTimerManager::Instance()->GetTimer(AdType::AUTO_HARVESTER_AD);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->gameObject()->activeSelf());

    // Run out: the tree being cut is finished, then it rests and the label empties.
    Rented()->data->SetRemainingTime(0.01f);
    Step(2);
    Rented()->OnTreeCutted();
    EXPECT_FALSE(Rented()->IsWorking());
    // An empty label means the time has reached zero, as even 0.01 s left would still read
    // "00:00".
    EXPECT_EQ(Rented()->remainingTimeText->text, "");
}

}  // namespace
