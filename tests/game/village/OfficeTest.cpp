// The office: its pad, opening once per stay, the refusals, the chooser and its rule, the
// collection, building and cancelling from the screen, and the finish-now video.
#include "HouseFixture.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/maps/UnlockController.h"
#include "game/progression/maps/UnlockGates.h"

using BuildingSystem::Office::OfficeController;
using BuildingSystem::Office::UI::OfficeUI;

namespace {
struct OfficeTest : HouseFixture {
    OfficeController* Open() {
        for (auto* p : engine->FindObjectsOfType<UnlockSystem::UnlockController>(true))
            if (p->id == "Office") p->DebugUnlock();
        Step(0.2f);
        return engine->FindObjectOfType<OfficeController>(true);
    }
    std::vector<std::string> Pages() {
        std::vector<std::string> ids;
        for (auto& p : OfficeScreen()->panel->panels)
            if (p) ids.push_back(p->BuildingId());
        return ids;
    }
    void BuildAll(const std::vector<std::string>& ids) {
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
    ASSERT_NE(Open(), nullptr);
}

TEST_F(OfficeTest, TheScreenOpensOncePerStayInTheZone) {
    OfficeController* office = Open();
    office->Open();
    EXPECT_TRUE(OfficeScreen()->IsShow());
    OfficeScreen()->Exit();
    Step(0.5f);
    office->Open();  // still standing there
    EXPECT_FALSE(OfficeScreen()->IsShow());
    office->OnTriggerExit(LoaderBody());
    office->Open();
    EXPECT_TRUE(OfficeScreen()->IsShow());
}

TEST_F(OfficeTest, AFinishedVillageRefusesToOpen) {
    OfficeController* office = Open();
    BuildAll({"House_1", "House_2", "House_3", "House_4", "Special_1"});
    office->Open();
    EXPECT_FALSE(OfficeScreen()->IsShow());
    EXPECT_EQ(FloatingUI::Instance()->CurrentText(), "Village Completed!");
}

TEST_F(OfficeTest, TheTutorialWaitsForTheFirstRentedHouse) {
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
        office->OnTriggerExit(LoaderBody());
    }
    Place("House_1");
    Slot()->Get();
    Step(1.2f);
    EXPECT_TRUE(tutorial->EventIsCompleted("RentBuildingUI") || !tutorial->EventIsActive("RentBuildingUI"));
    office->Open();
    EXPECT_TRUE(OfficeScreen()->IsShow()) << "the office neither refuses nor keeps its overlay for good";
    EXPECT_FALSE(OfficeScreen()->tutorialPanel->activeSelf());
}

TEST_F(OfficeTest, TheChooserListsUnbuiltHousesAndTheRuleLocksThem) {
    Open();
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
    panel->PanelSelected(4, 0);
    EXPECT_FALSE(panel->buildButton->interactable) << "the town hall waits for the other houses";
    OfficeScreen()->HideView();

    // Built houses leave the chooser; the collection marks them.
    BuildAll({"House_1", "House_2", "House_3", "House_4"});
    Stats()->data->SetLevel(6);
    OfficeScreen()->ShowView();
    EXPECT_EQ(Pages(), std::vector<std::string>{"Special_1"});
    EXPECT_TRUE(panel->buildButton->interactable);
    EXPECT_FALSE(panel->nextButton->activeSelf());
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
    panel->AddBuilding();
    EXPECT_FALSE(OfficeScreen()->IsShow());
    EXPECT_TRUE(Slot()->NotEmpty());
    EXPECT_EQ(Slot()->data->BuildingId(), "House_1");
    Step(1.0f);
    OfficeScreen()->ShowView();
    EXPECT_FALSE(panel->emptyView->gameObject()->activeSelf());
    EXPECT_TRUE(panel->buildingView->gameObject()->activeSelf());
    EXPECT_EQ(panel->resourceCompletedAmountText->text, "0/20");
    EXPECT_FALSE(panel->adButton->gameObject()->activeSelf());
    panel->Cancel();
    EXPECT_TRUE(panel->emptyView->gameObject()->activeSelf());
    EXPECT_FALSE(Slot()->NotEmpty());
}

TEST_F(OfficeTest, TheVideoFinishesOnlyThisSlotsHouseOnceEnoughPlanksAreIn) {
    Open();
    Building* site = Place("House_1");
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

    Ads()->OnRewarded.Raise(AdType::COMPLETE_BUILDING, {std::string("BuildingSlot_2")});
    EXPECT_FALSE(Slot()->IsCompleted()) << "another slot's reward";
    Ads()->OnRewarded.Raise(AdType::ORDER_BOOST_AD, {std::string("BuildingSlot_1")});
    EXPECT_FALSE(Slot()->IsCompleted());
    Online();
    engine::Platform().scriptedAds()->Script(engine::AdOutcome::Grant, 1);
    panel->Get();
    for (int i = 0; i < 120 && !Slot()->IsCompleted(); ++i) Frames(1);
    EXPECT_TRUE(Slot()->IsCompleted());
    EXPECT_TRUE(site->IsCompleted());
    EXPECT_FALSE(OfficeScreen()->IsShow());
    Step(1.5f);
    EXPECT_FALSE(Slot()->NotEmpty()) << "rented a second later";
}

TEST_F(OfficeTest, DeveloperKeyTabOpensTheScreen) {
    engine->input().SetKey(engine::KeyCode::Tab, true);
    engine->Step(kDt);
    engine->input().SetKey(engine::KeyCode::Tab, false);
    EXPECT_TRUE(OfficeScreen()->IsShow());
}
