// The office: its pad, opening once per stay, the refusals, the chooser and its rule, the
// collection, building and cancelling from the screen, the finish-now video, and the screen's
// rent bar and rent-slot video.
#include "HouseFixture.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/maps/UnlockController.h"
#include "game/progression/maps/UnlockGates.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/ui/SmallWidgets.h"
#include "game/progression/village/RentWidgets.h"
#include "game/world/items/InteractionPointController.h"

using BuildingSystem::Office::OfficeController;
using BuildingSystem::Office::UI::OfficeUI;

namespace {
struct OfficeTest : HouseFixture {
    OfficeController* Open() {
        // DebugUnlock opens the pad without money or level, so office tests do not depend on the
        // player's progress. The 0.2 s afterwards give the office time to appear before it is
        // looked up.
        for (auto* p : engine->FindObjectsOfType<UnlockSystem::UnlockController>(true))
            if (p->id == "Office") p->DebugUnlock();
        Step(0.2f);
        return engine->FindObjectOfType<OfficeController>(true);
    }
    // The ids come in the order of the pages, so comparing them with a list checks the sorting as
    // well as the content.
    std::vector<std::string> Pages() {
        std::vector<std::string> ids;
        for (auto& p : OfficeScreen()->panel->panels)
            if (p) ids.push_back(p->BuildingId());
        return ids;
    }
    void BuildAll(const std::vector<std::string>& ids) {
        // Houses go straight into the rent register without being built on the slot. A refused one
        // ends this helper, though not the calling test.
        for (auto& id : ids) ASSERT_TRUE(Rents()->AddRent(id)) << id;
    }
};
}  // namespace

TEST_F(OfficeTest, ThePadIsMapOnesOfficeForAThousandFromLevelFour) {
    UnlockSystem::UnlockController* pad = nullptr;
    for (auto* p : engine->FindObjectsOfType<UnlockSystem::UnlockController>(true))
        if (p->id == "Office") pad = p;
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->price, 1000);
    auto* gate = pad->GetComponent<UnlockSystem::VisibleController>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->requiredLevel, 4);
    // The price and level above are read as settings and not exercised: Open() goes through the
    // debug unlock and would succeed below level four too.
    ASSERT_NE(Open(), nullptr);
}

TEST_F(OfficeTest, TheScreenOpensOncePerStayInTheZone) {
    OfficeController* office = Open();
    // Calling Open() directly takes the place of the zone firing, so these checks do not depend on
    // how long the loader stands still.
    office->Open();
    EXPECT_TRUE(OfficeScreen()->IsShow());
    OfficeScreen()->Exit();
    Step(0.5f);
    office->Open();  // still standing there
    EXPECT_FALSE(OfficeScreen()->IsShow());
    // Closing the screen does not end the stay. The exit contact does, and after it the same call
    // opens the screen again.
    office->OnTriggerExit(LoaderBody());
    office->Open();
    EXPECT_TRUE(OfficeScreen()->IsShow());
}

TEST_F(OfficeTest, AFinishedVillageRefusesToOpen) {
    OfficeController* office = Open();
    // These are all five houses the chooser can list. With none left to build, the office shows a
    // message instead of an empty screen.
    BuildAll({"House_1", "House_2", "House_3", "House_4", "Special_1"});
    office->Open();
    EXPECT_FALSE(OfficeScreen()->IsShow());
    EXPECT_EQ(FloatingUI::Instance()->CurrentText(), "Village Completed!");
}

TEST_F(OfficeTest, TheTutorialWaitsForTheFirstRentedHouse) {
    // The fixture's SetUp has already destroyed the tutorial, so a second start is needed to get
    // it back, this time with Settle told to keep it.
    Restart();
    Settle(true);
    OfficeController* office = Open();
    TutorialManager* tutorial = Tutorial();
    ASSERT_NE(tutorial, nullptr);
    for (const char* step : {"OfficeUI", "AddBuildingUI"}) {
        tutorial->StartEvent(step);
        tutorial->CompleteEvent(step);
    }
    // Both steps done and "RentBuildingUI" neither active nor done (the sequence was broken).
    if (tutorial->EventIsActive("RentBuildingUI")) {
        // The chain started it: the office opens for the tutorial's house.
        office->Open();
        EXPECT_TRUE(OfficeScreen()->IsShow());
        OfficeScreen()->HideView();
        // The loader has to leave here, or the Open() further down would count as the same stay
        // and be refused for that reason.
        office->OnTriggerExit(LoaderBody());
    }
    Place("House_1");
    Slot()->Get();
    Step(1.2f);
    // This fails in one case alone: the step is still active and not completed. A step that never
    // started passes, since both states of the broken sequence are allowed.
    EXPECT_TRUE(tutorial->EventIsCompleted("RentBuildingUI") || !tutorial->EventIsActive("RentBuildingUI"));
    office->Open();
    EXPECT_TRUE(OfficeScreen()->IsShow()) << "the office neither refuses nor keeps its overlay for good";
    EXPECT_FALSE(OfficeScreen()->tutorialPanel->activeSelf());
}

TEST_F(OfficeTest, TheFirstHouseFromTheOfficeLeavesNoLessonRunningThatHidesTheTaskCard) {
    Restart();
    Settle(true);
    Open();
    TutorialManager* tutorial = Tutorial();
    ASSERT_NE(tutorial, nullptr);
    // Showing the screen is what starts the "OfficeUI" lesson, and adding the house below
    // completes it.
    OfficeScreen()->ShowView();
    EXPECT_TRUE(tutorial->EventIsActive("OfficeUI"));
    OfficeScreen()->panel->AddBuilding();
    Step(0.5f);
    EXPECT_TRUE(tutorial->EventIsCompleted("OfficeUI"));
    // A step still running would hide the task card at every later launch.
    for (const char* step : {"OfficeUI", "AddBuildingUI", "RentBuildingUI"})
        EXPECT_FALSE(tutorial->EventIsActive(step)) << step;

    // Together with the loop above this shows that the lesson was never started, rather than
    // started and quickly completed.
    EXPECT_FALSE(tutorial->EventIsCompleted("AddBuildingUI"));

    // A save whose house lesson was left running (the office used to start it after the house
    // was added) ends it at the next launch's first drive.
    TutorialManager::TutorialStep* step = tutorial->FindEvent("AddBuildingUI");
    ASSERT_NE(step, nullptr);
    step->data->SetIsStarted(true);
    ASSERT_TRUE(tutorial->EventIsActive("AddBuildingUI"));
    // The started flag is part of the save, so it survives the restart; the tutorial is kept
    // because it has to end the step itself. The check asks Tutorial() again, as the earlier
    // pointer belongs to the old scene.
    Reload(true);
    EXPECT_FALSE(Tutorial()->EventIsActive("AddBuildingUI"));
}

TEST_F(OfficeTest, TheChooserListsUnbuiltHousesAndTheRuleLocksThem) {
    Open();
    // At level 1 the first house is open and the second, which needs level 3, is not, so both
    // looks of a page can be checked in one list.
    Stats()->data->SetLevel(1);
    OfficeScreen()->ShowView();
    EXPECT_EQ(Pages(), (std::vector<std::string>{"House_1", "House_2", "House_3", "House_4", "Special_1"}));
    auto* panel = OfficeScreen()->panel.Get();
    EXPECT_TRUE(panel->buildButton->interactable) << "the cabin is open at level 1";
    EXPECT_EQ(panel->buildingCompletedNameText->text, "Cabin");
    EXPECT_TRUE(panel->nextButton->activeSelf());
    EXPECT_FALSE(panel->panels[0]->unlockView->activeSelf());
    EXPECT_TRUE(panel->panels[1]->unlockView->activeSelf()) << "the cottage waits for level 3";
    EXPECT_EQ(panel->panels[0]->rentText->text, "$10 p/hour");
    EXPECT_EQ(panel->panels[0]->gearText->text, "+5");
    EXPECT_EQ(panel->panels[0]->resourceText->text, "20");
    // Index 4 is the fifth page, Special_1. The build button follows the selected page, so it has
    // to be selected before the button is read.
    panel->PanelSelected(4, 0);
    EXPECT_FALSE(panel->buildButton->interactable) << "the town hall waits for the other houses";
    OfficeScreen()->HideView();

    // Built houses leave the chooser; the collection marks them.
    BuildAll({"House_1", "House_2", "House_3", "House_4"});
    // The level is raised as well, so the special house has both its conditions met: the four
    // others are rented and the player's level is high enough.
    Stats()->data->SetLevel(6);
    OfficeScreen()->ShowView();
    EXPECT_EQ(Pages(), std::vector<std::string>{"Special_1"});
    EXPECT_TRUE(panel->buildButton->interactable);
    // With a single page left there is nothing to move on to, so the arrow is hidden.
    EXPECT_FALSE(panel->nextButton->activeSelf());
    // Unlike the chooser, the collection keeps its entries for rented houses: five here against
    // one page above.
    ASSERT_EQ(OfficeScreen()->villagePanels.size(), 5u);
    auto* entry = OfficeScreen()->villagePanels[0].Get();
    EXPECT_TRUE(entry->completedView->activeSelf());
    EXPECT_FALSE(entry->normalView->activeSelf());
    EXPECT_EQ(OfficeScreen()->mapName->text, "PINE HOLLOW HOUSE COLLECTION");
}

TEST(ChoosingRule, SpecialLevelAndTaskGates) {
    BuildingStats regular;
    regular.RequiredLevel = 3;
    regular.RequiredTaskIndex = 2;
    // The special row is a copy that differs in its flag alone, so any difference in the results
    // comes from that flag.
    BuildingStats special = regular;
    special.IsSpecial = true;
    const struct {
        const BuildingStats* row;
        bool specialLocked;
        int level, task;
        bool available;
    } table[] = {
        {&regular, false, 3, 2, true},  {&regular, true, 3, 2, true},   {&regular, false, 2, 2, false},
        {&regular, false, 3, 1, false}, {&special, true, 9, 9, false},  {&special, false, 3, 2, true},
        {&special, false, 2, 9, false}, {&special, false, 9, 1, false},
    };
    for (const auto& c : table)
        EXPECT_EQ(BuildingSystem::IsAvailable(*c.row, c.specialLocked, c.level, c.task), c.available)
            << "special " << c.row->IsSpecial << " locked " << c.specialLocked << " level " << c.level << " task "
            << c.task;
}

TEST_F(OfficeTest, BuildingFromTheScreenPlacesTheHouseAndCancelSendsItAway) {
    Open();
    OfficeScreen()->ShowView();
    auto* panel = OfficeScreen()->panel.Get();
    // No page was selected by hand, so the first one, House_1, is built. The screen closes itself,
    // and the slot is filled before the next frame runs.
    panel->AddBuilding();
    EXPECT_FALSE(OfficeScreen()->IsShow());
    EXPECT_TRUE(Slot()->NotEmpty());
    EXPECT_EQ(Slot()->data->BuildingId(), "House_1");
    Step(1.0f);
    // The screen is opened again because showing it is what picks between the empty and the
    // building view for the slot's current state.
    OfficeScreen()->ShowView();
    EXPECT_FALSE(panel->emptyView->gameObject()->activeSelf());
    EXPECT_TRUE(panel->buildingView->gameObject()->activeSelf());
    EXPECT_EQ(panel->resourceCompletedAmountText->text, "0/20");
    EXPECT_FALSE(panel->adButton->gameObject()->activeSelf());
    panel->Cancel();
    // Cancel switches the open screen back by itself, with no need to hide and show it.
    EXPECT_TRUE(panel->emptyView->gameObject()->activeSelf());
    EXPECT_FALSE(Slot()->NotEmpty());
}

TEST_F(OfficeTest, TheVideoFinishesOnlyThisSlotsHouseOnceEnoughPlanksAreIn) {
    Open();
    Building* site = Place("House_1");
    // House_1 needs 20 planks, so 11 are 55 % and 12 are 60 %. The offer has to begin above the
    // first and no later than the second. The screen is hidden and shown between the two because
    // the button is set when it opens.
    site->data->SetItemAmount(11);  // 55 %
    OfficeScreen()->ShowView();
    auto* panel = OfficeScreen()->panel.Get();
    EXPECT_FALSE(panel->adButton->gameObject()->activeSelf());
    OfficeScreen()->HideView();
    site->data->SetItemAmount(12);  // 60 %
    OfficeScreen()->ShowView();
    EXPECT_TRUE(panel->adButton->gameObject()->activeSelf());
    bool suggested = false;
    for (auto& e : Analytics()->events()) suggested = suggested || e.name == "COMPLETE_BUILDING";
    EXPECT_TRUE(suggested);

    // Each of the two rewards is wrong in one respect: the first has the right type but names
    // another slot, the second names this slot but has another type. Both have to match before the
    // house is finished.
    Ads()->OnRewarded.Raise(AdType::COMPLETE_BUILDING, {std::string("BuildingSlot_2")});
    EXPECT_FALSE(Slot()->IsCompleted()) << "another slot's reward";
    Ads()->OnRewarded.Raise(AdType::ORDER_BOOST_AD, {std::string("BuildingSlot_1")});
    EXPECT_FALSE(Slot()->IsCompleted());
    Online();
    // The answer is scripted before the button is used, and one grant is enough for the one
    // request made here.
    engine::Platform().scriptedAds()->Script(engine::AdOutcome::Grant, 1);
    panel->Get();
    // The reward does not arrive within the call, so frames are run until it does. The limit of
    // 120 turns a reward that never comes into a failed check instead of an endless loop.
    for (int i = 0; i < 120 && !Slot()->IsCompleted(); ++i) Frames(1);
    EXPECT_TRUE(Slot()->IsCompleted());
    EXPECT_TRUE(site->IsCompleted());
    EXPECT_FALSE(OfficeScreen()->IsShow());
    Step(1.5f);
    EXPECT_FALSE(Slot()->NotEmpty()) << "rented a second later";
}

TEST_F(OfficeTest, DeveloperKeyTabOpensTheScreen) {
    // Open() is not called first: the key brings up the screen without the pad having been
    // unlocked. One frame with the key down is enough.
    engine->input().SetKey(engine::KeyCode::Tab, true);
    engine->Step(kDt);
    engine->input().SetKey(engine::KeyCode::Tab, false);
    EXPECT_TRUE(OfficeScreen()->IsShow());
}

namespace {
using BuildingSystem::Office::UI::RentPanel;
using BuildingSystem::Office::UI::RentUnlockSlot;
}  // namespace

TEST_F(OfficeTest, TheRentSlotButtonOffersItsVideoAndAddsOneSlotPerWidget) {
    Open();
    OfficeScreen()->ShowView();
    auto* widget = engine->FindObjectOfType<RentUnlockSlot>(true);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->gameObject()->activeInHierarchy()) << "on the office screen";
    auto* button = widget->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    // The number of slots is compared with this starting value, so the test holds whatever the
    // config gives at the start.
    const int before = Rents()->Slot();
    Online();
    engine::Platform().scriptedAds()->Script(engine::AdOutcome::Grant, 1);
    button->Press();
    for (int i = 0; i < 120 && Rents()->Slot() == before; ++i) Frames(1);
    EXPECT_EQ(Rents()->Slot(), before + 1);
    const auto& asked = engine::Platform().scriptedAds()->requests();
    // Exactly one request shows that a single press does not ask for two videos.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().placement, "RENT_SLOT_REWARD");
    // The reward is raised directly, without a video. The widget has already given its slot, so
    // the count has to stay at one more than before.
    Ads()->OnRewarded.Raise(AdType::RENT_SLOT_REWARD, {});
    EXPECT_EQ(Rents()->Slot(), before + 1) << "one slot per widget";
}

TEST_F(OfficeTest, TheRentBarRunsOverTheIncomePeriod) {
    Open();
    OfficeScreen()->ShowView();
    auto* panel = engine->FindObjectOfType<RentPanel>(true);
    ASSERT_NE(panel, nullptr);
    engine::Slider* bar = panel->processBar.Get();
    ASSERT_NE(bar, nullptr);
    // The bar runs in the timer's own units and not from 0 to 1, so a quarter of the period is a
    // quarter of this maximum.
    EXPECT_FLOAT_EQ(bar->maxValue(), Config()->IncomePeriod);
    Rents()->data->SetTimer(Config()->IncomePeriod * 0.25f);
    Frames(1);
    // The frame that updates the bar also moves the timer on a little, which is what the tolerance
    // of 0.1 allows for.
    EXPECT_NEAR(bar->value(), Config()->IncomePeriod * 0.25f, 0.1f);
    EXPECT_FALSE(panel->selectedView->activeSelf());
}

TEST_F(OfficeTest, TheChooserPagesAreFittedSquareToTheListsHeight) {
    Open();
    OfficeScreen()->ShowView();
    auto* resize = engine->FindObjectOfType<BScrollPanelResize>(true);
    ASSERT_NE(resize, nullptr);
    auto* snap = OfficeScreen()->panel->scroll.Get();
    ASSERT_EQ(resize->GetComponent<engine::ScrollSnap>(), snap) << "on the chooser's own list";
    EXPECT_FLOAT_EQ(resize->Height(), 490);
    // The page is slightly smaller than the list: 470.4 is 0.96 of the height of 490. The same
    // number is used for width and height, which makes the page square.
    EXPECT_NEAR(resize->Size(), 470.4f, 0.01f);
    EXPECT_EQ(snap->itemSize, engine::Vector2(resize->Size(), resize->Size()));
    ASSERT_FALSE(OfficeScreen()->panel->panels.empty());
    // Every part of a page stays inside the page.
    engine::Transform* page = OfficeScreen()->panel->panels.front()->transform();
    // The layout is brought up to date first, as the rectangles read below would otherwise be
    // those from before the resize.
    engine::ui::Refresh(page);
    const engine::ui::Rect outer = engine::ui::ScreenRect(page);
    for (auto* g : page->gameObject()->GetComponentsInChildren<engine::Graphic>(true)) {
        const engine::ui::Rect r = engine::ui::ScreenRect(g->transform());
        // Left and right edges are compared with half a unit of slack for rounding, and the
        // object's name in the message tells which part sticks out.
        EXPECT_GE(r.min.x, outer.min.x - 0.5f) << g->gameObject()->name();
        EXPECT_LE(r.max().x, outer.max().x + 0.5f) << g->gameObject()->name();
    }
}

TEST_F(OfficeTest, TheOfficesRelayAndItsOwnTriggerArmOneZoneOpeningOncePerStay) {
    OfficeController* office = Open();
    ASSERT_NE(office, nullptr);
    auto* relay = office->GetComponent<OfficeInteractionPointController>();
    ASSERT_NE(relay, nullptr);
    InteractionController* zone = relay->_interactionController.Get();
    ASSERT_NE(zone, nullptr);
    // Comparing the pointers matters: with two separate zones, each could fire and open the screen
    // by itself.
    EXPECT_EQ(zone, office->interaction.Get()) << "the same zone";
    // The physics world tells every component of the office; both relay the same contact.
    office->OnTriggerEnter(LoaderBody());
    relay->OnTriggerEnter(LoaderBody());
    EXPECT_TRUE(zone->processing);
    // Here the zone fires on its own after the loader has stood long enough, unlike the tests that
    // call Open() themselves. The second wait of the same length shows that standing on does not
    // open the screen again.
    Step(1.5f);
    EXPECT_TRUE(OfficeScreen()->IsShow());
    OfficeScreen()->Exit();
    Step(1.5f);
    EXPECT_FALSE(OfficeScreen()->IsShow()) << "once per stay";
    office->OnTriggerExit(LoaderBody());
    relay->OnTriggerExit(LoaderBody());
    // Both exits are passed on, and the zone has to end up idle and without a vehicle, ready for
    // the next visit.
    EXPECT_FALSE(zone->processing);
    EXPECT_FALSE(zone->vehicle);
}
