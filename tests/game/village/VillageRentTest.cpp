// Collecting the rent: the HUD counter, the rent button with its badge and the rent screen's
// panels by map order, the village completion share and the first-time "CollectRent" step.
#include "VillageFixture.h"
#include "engine/ui/Selectable.h"

namespace {
// Follows waiting rent from the register to the screen and on into the player's money. The tests
// change the register, the tutorial or the map being played, then read the HUD counter, the rent
// button and the panel of a given map. Collecting goes through the real buttons, so the order is
// the player's: open the screen by the rent button, then press collect on a panel. Badge and money
// follow with a delay, which is why steps stand between a press and its check.
struct VillageRentTest : VillageFixture {
    VillageRentUIController* RentScreen() { return VillageRentUIController::Instance(); }
    // Passing true finds inactive objects as well, which is needed because several tests look at
    // the button while it is hidden.
    VillageRentButtonController* RentButton() { return engine->FindObjectOfType<VillageRentButtonController>(true); }
    RentUI* Counter() { return engine->FindObjectOfType<RentUI>(true); }
    // Throws instead of returning null, so a missing panel fails the test with its map number
    // rather than crashing at the first access.
    VillageRentPanelController* PanelOf(int map) {
        VillageRentPanelController* p = RentScreen()->Panel(map);
        if (!p) throw std::runtime_error("no rent panel for map " + std::to_string(map));
        return p;
    }
    std::string Percent() { return TextOf(PanelOf(1)->_villageCompletionPercentText); }
    void PlayMap(const std::string& scene) {
        // Saved before the scene changes, so that rent added by the test is still there on the new
        // map.
        DataManager::Instance()->SaveData();
        engine->SetBuildList({"Map_1", "Map_2", "Map_3", "Map_4"});
        ASSERT_TRUE(engine->LoadScene(scene));
        Step(kDt);
        // Skips the tutorial and waits for the day to start, as the fixture's setup did for the
        // first scene.
        Play(false);
    }
};
}  // namespace

TEST_F(VillageRentTest, OnMapTwoTheFirstMapsRentIsCollectedFromItsDonePanel) {
    Rents()->data->AddMapRent(1, 300, false);
    PlayMap("Map_2");
    // An ASSERT inside PlayMap ends just that helper, so the map is confirmed here before its
    // panels are read.
    ASSERT_EQ(MapSystem::MapTransition::Current(), 2);
    ASSERT_EQ(RentScreen()->_villagePanels.size(), 5u) << "the coming map's placeholder too";
    const VillageRentPanelState states[] = {VillageRentPanelState::Completed, VillageRentPanelState::Unlocked,
                                            VillageRentPanelState::Locked, VillageRentPanelState::Locked,
                                            VillageRentPanelState::Locked};
    // This test rents no house, so map 1 is completed by lying behind the current map. The current
    // map is unlocked and everything after it is locked.
    for (int map = 1; map <= 5; ++map) EXPECT_EQ(PanelOf(map)->State(), states[map - 1]) << map;
    EXPECT_TRUE(PanelOf(1)->_houseProgressController->State() == VillageRentPanelProgressState::Unlocked);
    EXPECT_FALSE(PanelOf(1)->_villageCompletionView->activeSelf());
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(TextOf(PanelOf(3)->_lockedVillageNameText).rfind("UNLOCK ", 0), 0u);
    EXPECT_TRUE(RentButton()->gameObject()->activeSelf()) << "shown on every later map";

    // The counter shows the 300 of map 1 although map 2 is being played.
    EXPECT_EQ(TextOf(Counter()->amountText), "300");
    EXPECT_TRUE(Counter()->icon->activeSelf());
    EXPECT_EQ(TextOf(PanelOf(1)->_collectButtonText), "$300");
    EXPECT_TRUE(PanelOf(1)->_collectButton->interactable);
    EXPECT_FALSE(PanelOf(2)->_collectButton->interactable);

    const int money = Stats()->CurrentMoney();
    RentButton()->HandleVillageRentButtonClick();
    Step(0.5f);
    ASSERT_TRUE(RentScreen()->IsShown());
    PanelOf(1)->_collectButton->Press();
    // The button locks and the register empties within the press itself. The money is checked
    // after three seconds, which leaves it time to arrive, and a second press cannot collect
    // twice.
    EXPECT_FALSE(PanelOf(1)->_collectButton->interactable);
    EXPECT_EQ(Rents()->GetRent(1), 0);
    Step(3.0f);
    EXPECT_EQ(Stats()->CurrentMoney(), money + 300);
    bool flowed = false;
    // The empty defaults stand in for missing fields, so flows of other kinds are passed over
    // instead of ending the loop with an exception.
    for (const auto* e : Flows("money"))
        if (e->fields.value("itemId", std::string()) == "map_1" && e->fields.value("itemType", std::string()) == "rent") flowed = true;
    EXPECT_TRUE(flowed) << "a rent flow with item id map_1";
    EXPECT_FALSE(Counter()->icon->activeSelf());
}

TEST_F(VillageRentTest, TheCurrentPanelShowsTheVillagesCompletion) {
    Rent("House_1");
    Rent("House_2");
    // The village has five buildings, the special one included: two of five is 40%, three is 60%.
    EXPECT_EQ(Percent(), "40%");
    EXPECT_EQ(PanelOf(1)->State(), VillageRentPanelState::Unlocked);
    Rent("House_3");
    EXPECT_EQ(Percent(), "60%");
    EXPECT_EQ(PanelOf(1)->_houseProgressController->State(), VillageRentPanelProgressState::Unlocked);
    // The special building has its own progress state, which stays locked until that building is
    // rented, whatever the houses have reached.
    EXPECT_EQ(PanelOf(1)->_specialBuildingProgressController->State(), VillageRentPanelProgressState::Locked);
    Rent("House_4");
    Rent("Special_1");
    EXPECT_EQ(PanelOf(1)->State(), VillageRentPanelState::Completed);
    EXPECT_EQ(PanelOf(1)->_specialBuildingProgressController->State(), VillageRentPanelProgressState::Unlocked);
    EXPECT_FALSE(PanelOf(1)->_villageCompletionView->activeSelf());
}

TEST_F(VillageRentTest, AnEighthRoundsHalfAwayFromZero) {
    Rent("House_1");
    // A village of eight: the list holds some houses more than once.
    auto& list = Village()->villageBuildings;
    // A copy rather than a reference, because push_back may move the list's storage and leave a
    // reference dangling.
    const auto first = list.front();
    while (list.size() < 8) list.push_back(first);
    // Growing the list raises no event, so the panel is refreshed by hand. One of eight is 12.5%;
    // rounding halves to the even number would give 12.
    PanelOf(1)->UpdateVillageProgress();
    EXPECT_EQ(Percent(), "13%");
}

TEST_F(VillageRentTest, OnMapOneTheButtonWaitsForTheFirstHouseAndTheWayBack) {
    Restart();
    Play(true);
    EXPECT_FALSE(RentButton()->gameObject()->activeSelf());
    Rent("House_1");
    ASSERT_TRUE(Tutorial()->StartEvent("ReturnToFactory"));
    // A rented house and a started step are not enough; the button appears when the step is
    // completed.
    EXPECT_FALSE(RentButton()->gameObject()->activeSelf());
    Tutorial()->CompleteEvent("ReturnToFactory");
    EXPECT_TRUE(RentButton()->gameObject()->activeSelf());
    Replay(true);
    EXPECT_TRUE(RentButton()->gameObject()->activeSelf()) << "a built house keeps it";
}

TEST_F(VillageRentTest, RentArrivingWithTheScreenOpenStartsCollectRentAtTheButton) {
    Restart();
    Play(true);
    Rent("House_1");
    // The screen is opened while no rent waits, so the rent arrives with the player already past
    // the button.
    RentButton()->HandleVillageRentButtonClick();
    Step(0.5f);
    ASSERT_TRUE(RentScreen()->IsShown());
    ASSERT_TRUE(Tutorial()->StartEvent("ReturnToFactory"));
    Tutorial()->CompleteEvent("ReturnToFactory");  // pays the first period
    ASSERT_GT(Rents()->GetRent(1), 0);
    // 0.9 s and then 0.2 s bracket the badge's delay of about a second. The tutorial step starts
    // together with the badge, not with the payment.
    Step(0.9f);
    EXPECT_FALSE(RentButton()->_notificationContainer->activeSelf());
    Step(0.2f);
    EXPECT_TRUE(RentButton()->_notificationContainer->activeSelf());
    EXPECT_TRUE(Tutorial()->EventIsActive("CollectRent"));
    EXPECT_FALSE(RentScreen()->IsShown()) << "the step leads back through the button";
    EXPECT_TRUE(RentButton()->tutorialPanel->activeSelf());
    // For the length of the step the button hangs under the tutorial's own parent object.
    EXPECT_EQ(RentButton()->transform()->parent(), RentButton()->tutorialParent->transform());

    RentButton()->HandleVillageRentButtonClick();
    // The click moves the hint along: it leaves the button at once and shows on the panel when the
    // screen is up.
    EXPECT_FALSE(RentButton()->tutorialPanel->activeSelf());
    Step(0.5f);
    EXPECT_TRUE(PanelOf(1)->tutorialPanel->activeSelf());
    PanelOf(1)->_collectButton->Press();
    EXPECT_TRUE(Tutorial()->EventIsCompleted("CollectRent"));
    EXPECT_FALSE(PanelOf(1)->tutorialPanel->activeSelf());
    // Waits longer than the second or so that the badge needed to appear.
    Step(1.2f);
    EXPECT_FALSE(RentButton()->_notificationContainer->activeSelf());
}

TEST_F(VillageRentTest, AMapWithoutAVillageRowShowsItsNameAndNoPicture) {
    VillageRentPanelController* panel = PanelOf(3);
    // Holds its own share of the map entry, so it stays valid whatever SetContent does with the
    // panel's member.
    std::shared_ptr<MapSystem::MapManager::MapEvent> entry = panel->_mapEvent;
    ASSERT_TRUE(entry && entry->Stat);
    // Null stands for a map without a village row: the title falls back to the map's name in
    // capitals and the picture is switched off.
    panel->SetContent(nullptr, entry);
    std::string upper = entry->Stat->Name;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(TextOf(panel->_unlockedVillageNameText), upper);
    EXPECT_FALSE(panel->_unlockedVillageRenderImage->gameObject()->activeSelf());
    panel->SetContent(Config()->GetVillageStats(3), entry);
    // Only the map's name is put in capitals; the village name follows the colon as its row spells
    // it. The same call must also switch the picture back on.
    EXPECT_EQ(TextOf(panel->_unlockedVillageNameText), upper + ": " + Config()->GetVillageStats(3)->VillageName);
    EXPECT_TRUE(panel->_unlockedVillageRenderImage->gameObject()->activeSelf());
}
