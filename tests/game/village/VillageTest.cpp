// The village: house incomes and prices, upgrades, the upgrade panel, taps, the view switch
// and the newest house's drop onto its plot.
#include "VillageFixture.h"
#include "engine/core/Log.h"
#include "game/foundation/WorldTaps.h"

namespace {
// Drives the village as a player would: houses are rented, the view is switched, houses are tapped
// and upgraded through the panel. A house's level and rent decide its income and price, and the
// panel and the house's own sign show them. The view switch runs over time and ignores calls while
// a change is under way, so tests let it finish before they act. Several tests step just short of
// a delay and then just past it, and those step lengths belong to the delays they check.
struct VillageTest : VillageFixture {};
}  // namespace

// Each level adds 5% of the base rent. The price is the income cut to whole dollars, times 3,
// times the map number: rent 100 at level 1 on map 3 gives 105 * 3 * 3 = 945. For rent 10 at level
// 1, 10.5 is cut to 10 and the price stays at 30.
TEST_F(VillageTest, IncomeAndUpgradePriceFollowTheRentInFloat) {
    VillageBuilding* house = Rent("House_1");
    const struct {
        int rent, map, level;
        float income;
        int price;
    } cases[] = {
        {100, 1, 0, 100.0f, 300}, {100, 1, 1, 105.0f, 315}, {100, 1, 9, 145.0f, 435}, {100, 1, 10, 150.0f, 450},
        {100, 2, 0, 100.0f, 600}, {100, 3, 1, 105.0f, 945},
        // A 10-rent cabin: the income rises by halves, the price by whole periods.
        {10, 1, 0, 10.0f, 30}, {10, 1, 1, 10.5f, 30}, {10, 1, 2, 11.0f, 33}, {10, 1, 9, 14.5f, 42},
    };
    for (const auto& c : cases) {
        house->stats->RentPrice = c.rent;
        house->data->SetUpgradeLevel(c.level);
        // The price depends on the map being played, so the index has to be set before it is read.
        SetMap(c.map);
        EXPECT_FLOAT_EQ(house->IncomeAmount(), c.income) << c.rent << " L" << c.level;
        // The difference is measured from the base rent, not from the level before: 145 at level 9
        // gives 45.
        EXPECT_FLOAT_EQ(house->IncomeAmountDifference(), c.income - static_cast<float>(c.rent));
        EXPECT_EQ(house->UpgradePrice(), c.price) << c.rent << " L" << c.level << " map " << c.map;
        // This variant returns whole dollars, so 14.5 comes back as 14.
        EXPECT_EQ(house->GetCustomIncomeAmount(c.level), static_cast<int>(c.income));
    }
}

TEST_F(VillageTest, AnUpgradeWithoutTheMoneyOnlyToasts) {
    VillageBuilding* house = Rent("House_1");
    // One dollar short, the closest amount that must still be refused.
    Stats()->SetMoney(house->UpgradePrice() - 1);
    house->UpgradeBuilding();
    EXPECT_EQ(Toast(), "Not Enough Money!");
    EXPECT_EQ(house->UpgradeLevel(), 0);
    // The price depends on the level, so this comparison also relies on the level not having
    // moved.
    EXPECT_EQ(Stats()->CurrentMoney(), house->UpgradePrice() - 1);
}

TEST_F(VillageTest, TheTenthUpgradeColoursTheHouseAndNothingGoesBeyond) {
    VillageBuilding* house = Rent("House_1");
    house->data->SetUpgradeLevel(9);
    Panel()->Show(house);
    // A copy, since the upgrade changes the renderer's own list.
    const std::vector<engine::Material> before = house->objRenderer->materials;
    ASSERT_GE(before.size(), 2u);
    Stats()->SetMoney(10000);
    // Read before the click, because the price rises with the level.
    const int price = house->UpgradePrice();
    Panel()->OnClickLevelUp();
    EXPECT_EQ(house->UpgradeLevel(), 10);
    EXPECT_EQ(Stats()->CurrentMoney(), 10000 - price);
    EXPECT_TRUE(Playing("MachineUpgrade-LevelUp"));
    // The shown level goes up every five upgrades: 10 / 5 + 1 = 3.
    EXPECT_EQ(TextOf(Panel()->levelText), "LEVEL : 3");
    EXPECT_EQ(TextOf(house->incomeText), "$" + std::to_string(static_cast<int>(house->IncomeAmount())));
    const auto& mats = house->objRenderer->materials;
    EXPECT_EQ(mats[0].name, house->coloredMat1.name);
    EXPECT_EQ(mats[1].name, house->coloredMat2.name);
    EXPECT_EQ(mats.size(), before.size()) << "only the two slots change";
    // Gives the panel time to replace the upgrade button with the maxed sign.
    Step(0.5f);
    EXPECT_FALSE(Active("UI/VillageBuildingUI/Window/UpgradeButton"));
    EXPECT_TRUE(Active("UI/VillageBuildingUI/Window/Maxed"));

    // The handler is called directly, past the hidden button, so the limit itself has to hold: no
    // level is gained and no money is taken.
    Panel()->OnClickLevelUp();
    EXPECT_EQ(house->UpgradeLevel(), 10);
    EXPECT_EQ(Stats()->CurrentMoney(), 10000 - price);
}

TEST_F(VillageTest, ColouredSlotsOutsideTheMaterialsAreRefused) {
    VillageBuilding* house = Rent("House_2");
    // Makes the house take its two slots from the indices below instead of the first two
    // materials.
    house->isColoredComplicated = true;
    house->coloredMat1Index = 1;
    house->coloredMat2Index = 7;
    house->data->SetUpgradeLevel(10);
    const std::vector<engine::Material> before = house->objRenderer->materials;
    engine::LogCapture log;
    house->CheckMaterial();
    EXPECT_TRUE(log.Contains("outside its"));
    // Slot 1 is a valid index, yet it keeps its material because the other index is out of range.
    // The pair is applied together or not at all.
    EXPECT_EQ(house->objRenderer->materials[1].name, before[1].name);
    house->coloredMat2Index = 0;
    house->CheckMaterial();
    // With indices 1 and 0 the colours land crosswise: the first goes to slot 1 and the second to
    // slot 0.
    EXPECT_EQ(house->objRenderer->materials[1].name, house->coloredMat1.name);
    EXPECT_EQ(house->objRenderer->materials[0].name, house->coloredMat2.name);
}

TEST_F(VillageTest, ThePanelShowsTheLevelRowByLevel) {
    VillageBuilding* house = Rent("House_1");
    house->stats->RentPrice = 100;
    const struct {
        int level;
        const char* levelText;
        const char* first;
        const char* last;
        // The row covers one band of five upgrades. Its first box shows the income at the start of
        // the band and box 5 the income at its end, and level % 5 + 1 boxes are green. Level 4
        // gives five green boxes from $100 to $125; level 5 begins the next band with one.
        int green;
    } cases[] = {
        {0, "LEVEL : 1", "$100", "$125", 1}, {4, "LEVEL : 1", "$100", "$125", 5},
        {5, "LEVEL : 2", "$125", "$150", 1}, {9, "LEVEL : 2", "$125", "$150", 5},
    };
    Panel()->Show(house);
    for (const auto& c : cases) {
        house->data->SetUpgradeLevel(c.level);
        // The level was written into the data without an event, so the panel has to be told to
        // redraw.
        Panel()->UpdateUI();
        EXPECT_EQ(TextOf(Panel()->levelText), c.levelText) << c.level;
        EXPECT_EQ(TextOf(Panel()->boxes[0]->incomeText), c.first) << c.level;
        EXPECT_EQ(TextOf(Panel()->boxes[5]->incomeText), c.last) << c.level;
        int green = 0;
        for (auto& box : Panel()->boxes) green += box->IsGreen() ? 1 : 0;
        EXPECT_EQ(green, c.green) << c.level;
        EXPECT_EQ(TextOf(Panel()->upgradePriceText), std::to_string(house->UpgradePrice()));
    }
    house->data->SetUpgradeLevel(3);
    house->stats->RentPrice = 50;
    Panel()->UpdateUI();
    // 50 * 1.15 is 57.5, and the panel keeps the half dollar.
    EXPECT_EQ(TextOf(Panel()->incomeText), "$57.5");
}

TEST_F(VillageTest, TheFreeTutorialUpgradeLeadsBackToTheFactory) {
    Restart();
    Play(true);
    VillageBuilding* house = Rent("House_1");
    // With no money at all, the upgrade can succeed only if the tutorial makes it free.
    Stats()->SetMoney(0);
    OpenVillage();
    Step(0.1f);
    ASSERT_TRUE(Tutorial()->EventIsActive("ClickOnVillageBuilding")) << "focus on the new house starts it";
    EXPECT_TRUE(house->tutorialHand->activeSelf());
    house->OnClick();
    EXPECT_FALSE(house->tutorialHand->activeSelf());
    ASSERT_TRUE(Tutorial()->EventIsActive("UpgradeVillageBuilding"));
    EXPECT_TRUE(Panel()->tutorialPanel->activeSelf());
    Panel()->OnClickLevelUp();
    EXPECT_EQ(house->UpgradeLevel(), 1) << "free";
    EXPECT_EQ(Stats()->CurrentMoney(), 0);
    EXPECT_TRUE(Tutorial()->EventIsCompleted("UpgradeVillageBuilding"));
    // 0.9 s and then 0.2 s bracket the pause of about a second between the upgrade and the next
    // step.
    Step(0.9f);
    EXPECT_FALSE(Tutorial()->EventIsActive("ReturnToFactory"));
    Step(0.2f);
    EXPECT_TRUE(Tutorial()->EventIsActive("ReturnToFactory"));
    EXPECT_FALSE(Panel()->tutorialPanel->activeSelf());
    // While it runs, houses ignore taps.
    Step(0.5f);
    house->OnClick();
    EXPECT_EQ(Panel()->CurrentBuilding(), nullptr);
    // Leaving the village is what completes the step; no further click is needed.
    CloseVillage();
    EXPECT_TRUE(Tutorial()->EventIsCompleted("ReturnToFactory"));
    EXPECT_TRUE(Screen()->bottomView->activeSelf());
}

TEST_F(VillageTest, TheVillageChainSurvivesARestart) {
    Restart();
    Play(true);
    Rent("House_1");
    DataManager::Instance()->SaveData();
    Replay(true);
    EXPECT_TRUE(House("House_1")->IsVisible());
    // After loading there is no newest house, so the tutorial needs another one to point at.
    EXPECT_EQ(Village()->LatestVillageBuilding(), nullptr) << "the newest house is not saved";
    OpenVillage();
    Step(0.1f);
    EXPECT_TRUE(Tutorial()->EventIsActive("ClickOnVillageBuilding")) << "the last built house stands in";
    House("House_1")->OnClick();
    ASSERT_TRUE(Tutorial()->EventIsActive("UpgradeVillageBuilding"));
    // This restart falls in the middle of a step: the house has been tapped but not upgraded.
    Replay(true);
    EXPECT_TRUE(Tutorial()->EventIsActive("UpgradeVillageBuilding")) << "resumed when play starts";
    OpenVillage();
    House("House_1")->OnClick();
    // The upgrade has to remain free after the restart as well.
    Stats()->SetMoney(0);
    Panel()->OnClickLevelUp();
    EXPECT_EQ(House("House_1")->UpgradeLevel(), 1);
    // ReturnToFactory starts about a second after the upgrade. Closing the village earlier would
    // leave no running step to complete.
    Step(1.1f);
    CloseVillage();
    EXPECT_TRUE(Tutorial()->EventIsCompleted("ReturnToFactory"));
    // Equality shows two things: nothing accrued while the tutorial ran, and the step paid exactly
    // once, at the income after the upgrade.
    EXPECT_EQ(Rents()->GetRent(1), Rents()->GetIncome(1)) << "the step pays one period";
}

TEST_F(VillageTest, AddingAHouseRefusesUnknownAndBuiltOnes) {
    engine::LogCapture log;
    EXPECT_FALSE(Village()->AddVillageBuilding("House_99"));
    EXPECT_TRUE(Village()->AddVillageBuilding("House_2"));
    EXPECT_FALSE(Village()->AddVillageBuilding("House_2"));
    EXPECT_EQ(Village()->ActiveBuildingCount(), 1);
    // The refused calls change nothing: one of the five buildings is taken and four remain.
    EXPECT_EQ(Village()->GetAvailableBuildings().size(), 4u);
}

TEST_F(VillageTest, TheNewestHouseDropsOntoItsPlotOnTheFirstVisitOnly) {
    VillageBuilding* house = Rent("House_3");
    engine::Transform* model = house->visual->transform();
    // Taken before the view changes, while the model still stands on its plot, because the drop
    // moves it.
    const engine::Vector3 plot = model->position();
    View()->TranslateView(false);
    Step(kDt);
    EXPECT_FALSE(house->visual->activeSelf()) << "hidden while the camera travels";
    Step(1.5f);
    EXPECT_FALSE(house->visual->activeSelf());
    // The house appears between about 1.5 s and 1.65 s after the switch, well above its plot, and
    // has landed 0.8 s later.
    Step(0.15f);
    ASSERT_TRUE(house->visual->activeSelf());
    EXPECT_GT(model->position().y, plot.y + 3.0f);
    Step(0.8f);
    EXPECT_NEAR(model->position().y, plot.y, 1e-3f);
    // The drop uses up the newest house, which is why the second visit below shows it standing
    // from the first frame.
    EXPECT_EQ(Village()->LatestVillageBuilding(), nullptr);
    CloseVillage();
    View()->TranslateView(false);
    Step(kDt);
    EXPECT_TRUE(house->visual->activeSelf()) << "no second drop";
}

TEST_F(VillageTest, TheViewSwitchHandsTheCameraToTouchAndBack) {
    Rent("House_1");
    PlayerController* player = PlayerController::Instance();
    std::vector<std::pair<bool, int>> changes;
    int frame = 0;
    View()->OnViewChanged.Subscribe(View(), [&](bool village) { changes.emplace_back(village, frame); });
    // Steps frame by frame and keeps its own count, so the listener can stamp each change with the
    // frame it came in. Rounding keeps a quotient just under a whole number from losing a frame.
    auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i, ++frame) engine->Step(kDt);
    };
    View()->TranslateView(false);
    // The state flips and the player stops within the call itself, long before the camera arrives.
    EXPECT_TRUE(View()->IsAtVillage());
    EXPECT_TRUE(player->isStop);
    EXPECT_FALSE(View()->joystickCanvas->enabled());
    EXPECT_EQ(Camera(), "VillageCamera");
    View()->TranslateView(false);  // dropped: a change is running
    EXPECT_TRUE(View()->IsAtVillage());
    run(1.0f);
    // Until the travel ends the camera brain stays in charge; touch control takes over between 1.0
    // s and 1.2 s. The two are swapped, so they do not steer the camera together.
    EXPECT_TRUE(engine::CameraBrain::Get().enabled());
    EXPECT_FALSE(View()->cameraPerspective->enabled());
    run(0.2f);
    EXPECT_FALSE(engine::CameraBrain::Get().enabled());
    EXPECT_TRUE(View()->cameraPerspective->enabled());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].first);
    EXPECT_NEAR(changes[0].second * kDt, 1.15f, 2 * kDt);

    View()->TranslateView(false);
    EXPECT_FALSE(View()->IsAtVillage());
    EXPECT_FALSE(player->isStop);
    // On the way back the brain and the joystick return at once, while the change is announced
    // about 1.1 s later.
    EXPECT_TRUE(engine::CameraBrain::Get().enabled());
    EXPECT_TRUE(View()->joystickCanvas->enabled());
    // The second change is timed from here, since the frame count keeps running.
    const int left = frame;
    run(1.3f);
    EXPECT_EQ(Camera(), "FollowCamera");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].first);
    EXPECT_NEAR((changes[1].second - left) * kDt, 1.1f, 3 * kDt);
}

TEST_F(VillageTest, TapsOpenRegularHousesAndEmptyGroundClosesThePanel) {
    VillageBuilding* house = Rent("House_1");
    VillageBuilding* special = Rent("Special_1");
    OpenVillage();
    special->OnClick();
    EXPECT_EQ(Panel()->CurrentBuilding(), nullptr) << "the special house opens nothing";
    // Goes through the input queue to the house's tap target, so the whole route from touch to
    // panel is covered and not just OnClick.
    engine::Input::State().QueueTap(house->visual->transform()->Find("Tap")->gameObject());
    Step(kDt);
    EXPECT_EQ(Panel()->CurrentBuilding(), house);
    EXPECT_TRUE(Panel()->IsShown());
    EXPECT_TRUE(Playing("CollectWood"));
    // Ground without a tap target.
    engine::Input::State().QueueTap(Find("Village/Ground"));
    // Longer than a single frame, so the panel has time to close.
    Step(0.5f);
    EXPECT_FALSE(Panel()->IsShown());
    EXPECT_EQ(Panel()->CurrentBuilding(), nullptr);
}

TEST_F(VillageTest, TheSpecialHouseOpensTheVillageFromTheFactoryAndTakesItBack) {
    Slot()->GenerateBuilding(*Row("Special_1"));
    Step(1.0f);
    Slot()->Complete(false);
    Step(3.0f);
    EXPECT_TRUE(View()->IsAtVillage());
    // The panel blocks input while the game shows the village by itself, and it has to be gone
    // once the view is back, or the player would stay locked out.
    EXPECT_TRUE(Screen()->nonInteractablePanel->activeSelf());
    Step(4.0f);
    EXPECT_FALSE(View()->IsAtVillage());
    EXPECT_FALSE(Screen()->nonInteractablePanel->activeSelf());
}

TEST_F(VillageTest, TheSpecialHouseLeavesAnOpenVillageAlone) {
    OpenVillage();
    Slot()->GenerateBuilding(*Row("Special_1"));
    Step(1.0f);
    Slot()->Complete(false);
    // Longer than the 7 s in which the test above goes there and back. TranslateView is a toggle,
    // so a return trip made without having opened the village would throw the player out of it.
    Step(8.0f);
    EXPECT_TRUE(View()->IsAtVillage()) << "no blind toggle back";
}
