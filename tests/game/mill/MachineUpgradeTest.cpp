// Machine upgrade lines: prices, the upgrade counter and level-ups, the receiver's speed and
// look, the machine screen's panel states and the HUD badge.
#include <climits>

#include "MillFixture.h"
#include "engine/core/Serialization.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/mill/machines/upgrades/MachineUpgrade.h"
#include "game/mill/machines/upgrades/MachineUpgradeReceiver.h"
#include "game/mill/machines/upgrades/MachineUpgradeUIManager.h"
#include "engine/ui/RectLayout.h"

using MachineUpgradeTest = MillFixture;
using State = MachineUpgradePanelState;
using VehicleEngine::MachineStats;

namespace {
// Stats with round numbers for hand-checked prices: 100 money growing by 0.05, five upgrades to
// fill a level, five levels, and a gear price of 10 growing by 5. Tests override just the values
// they are about.
std::shared_ptr<MachineStats> Row(int price = 100, float increase = 0.05f, int amount = 5, int maxLevel = 5) {
    auto row = std::make_shared<MachineStats>();
    row->Type = VehicleEngine::UpgradeType::DebarkerMachine;
    row->Name = "Debarker";
    row->AmountOfIncrease = 0.1f;
    row->MaxLevel = maxLevel;
    row->Price = price;
    row->PriceIncrease = increase;
    row->UpgradeAmount = amount;
    row->LevelUpGearPrice = 10;
    row->LevelUpGearPriceIncrease = 5;
    row->BaseValue = 1;
    row->Renders = {"Sprites/Machines/Debarker", "Sprites/Machines/Debarker"};
    return row;
}
// A line built without a manager or a machine, for testing the counter and the prices alone. A
// test that needs a second line passes another id.
std::shared_ptr<MachineUpgradeEvent> Line(std::shared_ptr<MachineStats> row, const std::string& id = "Debarker_1_Test") {
    return std::make_shared<MachineUpgradeEvent>(id, std::move(row), 1);
}
}  // namespace

TEST_F(MachineUpgradeTest, PricesFollowTheirTablesInSinglePrecisionAndSaturate) {
    auto line = Line(Row());
    using namespace MachineUpgradePrices;
    EXPECT_EQ(UpgradePrice(*line, 1), 100);  // nothing bought yet
    line->_data->SetTotalUpgradeCount(3);
    line->_data->SetCurrentLevel(2);
    // With 3 upgrades bought at level 2 the expected prices fit 100 * (1 + 0.05 * 3 * 2 * map):
    // 130 on map 1 and 160 on map 2. With nothing bought the growth part is zero and the base
    // price of 100 remains.
    EXPECT_EQ(UpgradePrice(*line, 1), 130);
    EXPECT_EQ(UpgradePrice(*line, 2), 160);
    // The gear price: flat at level 1 on every map, then per level and per map.
    line->_data->SetCurrentLevel(1);
    EXPECT_EQ(LevelUpPrice(*line, 1), 10);
    EXPECT_EQ(LevelUpPrice(*line, 3), 10);
    line->_data->SetCurrentLevel(3);
    // Level 3 is two steps above the first, so on map 2 the price is 10 + 5 * 2 * 2 = 30. At level
    // 1 there are no steps, which is why the map made no difference above.
    EXPECT_EQ(LevelUpPrice(*line, 2), 10 + 5 * 2 * 2);
    // A runaway configuration stays at the top of the range instead of wrapping.
    auto huge = Line(Row(INT_MAX - 5, 1000.0f), "Debarker_1_Huge");
    // Count and level multiply to 10^10 before the increase of 1000 is applied, far past the int
    // range. Converting such a float to int is undefined in C++, so the limit has to be applied
    // before the conversion.
    huge->_data->SetTotalUpgradeCount(100000);
    huge->_data->SetCurrentLevel(100000);
    EXPECT_EQ(UpgradePrice(*huge, 4), INT_MAX);
    huge->stats->Price = INT_MIN + 3;
    // The line reads the shared stats at each call, so the changed price takes effect at once. A
    // hugely negative result may stop at the lower end but must not turn into a positive price.
    EXPECT_LE(UpgradePrice(*huge, 4), 0);
}

TEST_F(MachineUpgradeTest, CounterFillsBeforeLevelUpAndTheLastLevelUpKeepsItFull) {
    // Five upgrades fill a level and level 3 is the last, so two level-ups take the line to its
    // end.
    auto line = Line(Row(100, 0.05f, 5, 3));
    std::vector<std::string> log;
    line->OnLevelUpAvailable.SubscribeForever([&] { log.push_back("available@" + std::to_string(line->UpgradeCount())); });
    line->OnLevelUpPerformed.SubscribeForever([&](MachineUpgradeEvent*) { log.push_back("levelup"); });
    line->OnLevelMaxed.SubscribeForever([&] { log.push_back("maxed"); });
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(line->Upgrade());
    // The event comes during the fifth upgrade while the counter still reads 4. A listener that
    // needs the full counter cannot take it from UpgradeCount at that moment.
    EXPECT_EQ(log, (std::vector<std::string>{"available@4"}));
    EXPECT_TRUE(line->LevelUpAvailable());
    EXPECT_TRUE(line->LevelUp());
    EXPECT_EQ(line->CurrentLevel(), 2);
    EXPECT_EQ(line->UpgradeCount(), 0);
    for (int i = 0; i < 5; ++i) line->Upgrade();
    // Drops the entries of the first level-up and the second fill, so the next check sees just the
    // events of the last level-up and their order.
    log.clear();
    EXPECT_TRUE(line->LevelUp());
    EXPECT_EQ(log, (std::vector<std::string>{"levelup", "maxed"}));
    EXPECT_TRUE(line->IsMax());
    // An ordinary level-up empties the counter, as after the first one, but the last one leaves it
    // at 5. The total is untouched by level-ups: two fills of 5 make 10.
    EXPECT_EQ(line->UpgradeCount(), 5);
    EXPECT_EQ(line->TotalUpgradeCount(), 10);
}

namespace {
// Plain pointers into the current scene, owned by the engine. They are of use until the next
// Reboot, after which a new Yard has to be built.
struct Yard {
    MachineUpgradeManager* manager = nullptr;
    MachineUpgradeReceiver* receiver = nullptr;
    MachineSystem::Machine* machine = nullptr;
    MachineUpgradeUIManager* screen = nullptr;
};
// Creates the screen, then the manager, then the debarker, and steps twice before handing them
// out. A prefab or component that is not found becomes a null member, so the calling test can fail
// on its own assertion instead of crashing in here.
Yard BuildYard(MillFixture& f) {
    Yard y;
    engine::GameObject* screen = engine::Instantiate(std::string_view("Prefabs/UI/MachineUpgradeUI"));
    y.screen = screen ? screen->GetComponent<MachineUpgradeUIManager>() : nullptr;
    engine::GameObject* mgr = engine::Instantiate(std::string_view("Prefabs/Mill/MachineUpgradeManager"));
    y.manager = mgr ? mgr->GetComponent<MachineUpgradeManager>() : nullptr;
    engine::GameObject* debarker = engine::Instantiate(std::string_view("Prefabs/Mill/Debarker"));
    y.receiver = debarker ? debarker->GetComponent<MachineUpgradeReceiver>() : nullptr;
    y.machine = debarker ? debarker->GetComponent<MachineSystem::Machine>() : nullptr;
    f.Step(2);
    return y;
}
// Returns the group's first line, or null when the group is missing or has no lines. The manager
// itself is not checked, so the yard must have one.
std::shared_ptr<MachineUpgradeEvent> DebarkerLine(const Yard& y) {
    MachineUpgrade* group = y.manager->GetMachineUpgrade(MachineType::Debarker);
    return group && !group->Events.empty() ? group->Events.front() : nullptr;
}
}  // namespace

TEST_F(MachineUpgradeTest, ReceiverSpeedSurvivesARestartAndTheGroupUnlocks) {
    Yard y = BuildYard(*this);
    ASSERT_TRUE(y.manager && y.receiver && y.machine && y.screen);
    auto line = DebarkerLine(y);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Id(), "Debarker_1_DebarkerMachine");
    EXPECT_TRUE(line->IsUnlocked());
    const float base = line->Stat()->BaseValue, step = line->Stat()->AmountOfIncrease;
    EXPECT_FLOAT_EQ(y.receiver->ProductionSpeed(), base);
    // A full counter is emptied by a level-up on the way, so that all seven upgrades count
    // whatever the prefab's amount per level is.
    for (int i = 0; i < 7; ++i) {
        line->Upgrade();
        if (line->LevelUpAvailable()) line->LevelUp();
    }
    // The speed follows the total of upgrades: seven steps on top of the base, with nothing extra
    // for the level-ups in between. The receiver passes the same value on to the machine.
    EXPECT_FLOAT_EQ(y.receiver->ProductionSpeed(), base + 7 * step);
    EXPECT_FLOAT_EQ(y.machine->ProductionSpeed(), base + 7 * step);
    DataManager::Instance()->SaveData();
    Reboot();
    Yard again = BuildYard(*this);
    ASSERT_TRUE(again.receiver);
    // Read through the new yard, since the objects behind the first one belong to the scene before
    // the restart. The total of 7 can only come from the saved data.
    EXPECT_EQ(DebarkerLine(again)->TotalUpgradeCount(), 7);
    EXPECT_FLOAT_EQ(again.receiver->ProductionSpeed(), base + 7 * step);
    // The other groups have no machine here and stay locked.
    EXPECT_FALSE(again.manager->GetMachineUpgrade(MachineType::Resaw)->Events.front()->IsUnlocked());
}

TEST_F(MachineUpgradeTest, LevelUpShowRunsOnlyAtALookEntry) {
    Yard y = BuildYard(*this);
    ASSERT_TRUE(y.receiver);
    auto line = DebarkerLine(y);
    const auto& looks = line->Stat()->VisualUpgradeDatas;
    ASSERT_EQ(looks.size(), 3u);  // levels 1, 3, 5 with parts 0, 1, 2
    EXPECT_EQ(y.receiver->ShownPart(), looks[0].Index);
    // Fills the counter by the line's own amount and then levels up, one whole level per call.
    auto levelUp = [&] {
        for (int i = 0; i < line->Stat()->UpgradeAmount; ++i) line->Upgrade();
        line->LevelUp();
    };
    levelUp();  // level 2: no entry, no show
    Run(1.5f);
    EXPECT_EQ(y.receiver->ShownPart(), looks[0].Index);
    EXPECT_EQ(line->VisualLevel(), 0);
    levelUp();  // level 3: the show swaps the part and the bar colour
    // The visual level is not the index of the look entry, which would be 1 here. The values fit
    // the level of the last entry reached, less one: 0 at levels 1 and 2, then 2 at level 3.
    EXPECT_EQ(line->VisualLevel(), 2);
    // The line changes at once but the part on the machine changes during the show, so the old
    // part must still be visible before time has passed.
    EXPECT_EQ(y.receiver->ShownPart(), looks[0].Index);  // not before the squash
    Run(1.5f);
    EXPECT_EQ(y.receiver->ShownPart(), looks[1].Index);
    EXPECT_EQ(y.receiver->_productionBarImage->color, looks[1].FillColor);
    // A look index outside the parts shows nothing new.
    y.receiver->ShowPart(7);
    EXPECT_EQ(y.receiver->ShownPart(), looks[1].Index);
}

TEST_F(MachineUpgradeTest, PanelStatesFollowTheLine) {
    Yard y = BuildYard(*this);
    ASSERT_TRUE(y.screen);
    auto line = DebarkerLine(y);
    ASSERT_FALSE(y.screen->_machineUpgradePanels.empty());
    MachineUpgradePanelController* panel = nullptr;
    // Panels are matched by the line object they are bound to, not by name or position. References
    // can be empty, so each is tested before use.
    for (auto& ref : y.screen->_machineUpgradePanels)
        if (ref && ref->UpgradeEvent() == line.get()) panel = ref.Get();
    ASSERT_TRUE(panel);
    struct Case {
        const char* what;
        std::function<void()> act;
        State state;
    };
    const int amount = line->Stat()->UpgradeAmount;
    // The cases run in this order on one line, and each starts from the state the one before left.
    // Moving or removing a case changes what the later ones test.
    const std::vector<Case> cases = {
        {"bound and unlocked", [] {}, State::MachineUpgradable},
        {"locked", [&] { line->SetIsUnlocked(false); }, State::MachineNotAvailable},
        {"unlocked again", [&] { line->SetIsUnlocked(true); }, State::MachineUpgradable},
        {"counter filled", [&] { for (int i = 0; i < amount; ++i) line->Upgrade(); }, State::MachineLevelUp},
        {"levelled up", [&] { line->LevelUp(); }, State::MachineUpgradable},
        {"last level", [&] {
             // Each pass fills the counter and levels up once, so the loop ends at the last level.
             // The inner fill is needed because a level-up that is not the last empties the
             // counter.
             while (!line->IsMax()) {
                 while (!line->LevelUpAvailable()) line->Upgrade();
                 line->LevelUp();
             }
         }, State::MachineMaxLevel},
        {"unlock ignored at max", [&] { line->SetIsUnlocked(true); }, State::MachineMaxLevel},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(panel->State(), c.state) << c.what;
        const bool locked = c.state == State::MachineNotAvailable;
        EXPECT_EQ(panel->_lockedView->activeSelf(), locked) << c.what;
        EXPECT_EQ(panel->_levelUpButton->gameObject()->activeSelf(), c.state == State::MachineLevelUp) << c.what;
        EXPECT_EQ(panel->_maxImage->activeSelf(), c.state == State::MachineMaxLevel) << c.what;
        // No state in the table offers the ad button, so it must stay hidden throughout.
        EXPECT_FALSE(panel->_adButton->gameObject()->activeSelf()) << c.what;
    }
    // A maxed panel reports no affordable step, so the badge can stop.
    Stats()->AddBladeCurrency(1000);
    // With 1000 gears in hand a shortage cannot be the reason for a false result; the panel must
    // report nothing to buy because the line is at its end.
    panel->CheckNotification();
    EXPECT_FALSE(line->HasUpgrade());
    EXPECT_FALSE(y.manager->AnyHasUpgrade());
}

TEST_F(MachineUpgradeTest, BuyingWithExactMoneyAndGearsThenTheBadgeStops) {
    Yard y = BuildYard(*this);
    auto line = DebarkerLine(y);
    MachineUpgradePanelController* panel = nullptr;
    for (auto& ref : y.screen->_machineUpgradePanels)
        if (ref && ref->UpgradeEvent() == line.get()) panel = ref.Get();
    ASSERT_TRUE(panel);
    engine::GameObject* hud = engine::Instantiate(std::string_view("Prefabs/UI/MachineUpgradeButton"));
    auto* button = hud->GetComponentInChildren<MachineUpgradeButtonController>(true);
    ASSERT_TRUE(button);
    Step();
    // Exactly the price and not one more: the purchase has to be allowed when money and price are
    // equal.
    Stats()->SetMoney(panel->UpgradePrice());
    EXPECT_TRUE(panel->_upgradeButton->interactable);
    // One affordable line is enough for the manager's answer, and the badge on the HUD beats
    // because of it.
    EXPECT_TRUE(y.manager->AnyHasUpgrade());
    EXPECT_TRUE(button->Beating());
    panel->HandleUpgradeButtonClick();
    EXPECT_EQ(Stats()->CurrentMoney(), 0);
    EXPECT_EQ(line->UpgradeCount(), 1);
    // The next price is out of reach: the badge stops beating and settles at scale 1.
    Stats()->AddMoney(0);
    EXPECT_FALSE(y.manager->AnyHasUpgrade());
    EXPECT_FALSE(button->Beating());
    // Compared exactly, so a badge stopped in the middle of a beat, with its scale slightly off,
    // would fail.
    EXPECT_EQ(button->_notificationTransform->localScale(), engine::math::One());
    // Fill the counter, then the level-up with exactly its gears closes the screen.
    while (!line->LevelUpAvailable()) line->Upgrade();
    // Upgrading through the line skips the panel and its payment, which is how the counter could
    // be filled with the money at 0.
    ASSERT_EQ(panel->State(), State::MachineLevelUp);
    // Sets the preference back to 0 so the pointing hand for the first level-up is still due. The
    // click below must set it to 1.
    PlayerPrefs::SetInt(MachineUpgradePanelController::kFirstLevelUpPref, 0);
    Stats()->AddBladeCurrency(panel->LevelUpPrice());
    EXPECT_TRUE(panel->levelupHand->activeSelf());
    y.screen->ShowView();
    // The screen has to be open at this point, otherwise the later check that the level-up closes
    // it would prove nothing.
    EXPECT_TRUE(y.screen->IsShown());
    panel->HandleLevelUpButtonClick();
    EXPECT_EQ(Stats()->BladeCurrency(), 0);
    EXPECT_EQ(line->CurrentLevel(), 2);
    EXPECT_FALSE(y.screen->IsShown());
    EXPECT_EQ(PlayerPrefs::GetInt(MachineUpgradePanelController::kFirstLevelUpPref, 0), 1);
    // A purchase that can't be paid switches its button off and changes nothing.
    panel->HandleUpgradeButtonClick();
    // The level-up left the counter at 0 and the money is still 0, so a click that bought without
    // payment would show as 1 here.
    EXPECT_EQ(line->UpgradeCount(), 0);
    EXPECT_FALSE(panel->_upgradeButton->interactable);
}

TEST_F(MachineUpgradeTest, TheGuidedUpgradeButtonStaysWhereThePlayerSawIt) {
    Yard y = BuildYard(*this);
    ASSERT_TRUE(y.screen);
    auto line = DebarkerLine(y);
    MachineUpgradePanelController* panel = nullptr;
    for (auto& ref : y.screen->_machineUpgradePanels)
        if (ref && ref->UpgradeEvent() == line.get()) panel = ref.Get();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->State(), State::MachineUpgradable);
    engine::Transform* button = panel->_upgradeButton->transform();
    // The layout is brought up to date before each rectangle is read, as the button's place on the
    // screen depends on its parents.
    engine::ui::Refresh(button);
    const engine::ui::Rect before = engine::ui::ScreenRect(button);
    // The tutorial lifts the button into the dimmed overlay; it must not move off its row.
    panel->SetTutorialPanel(true);
    // Checked first because a button that was never lifted would not have moved either, and the
    // comparisons below would pass without testing anything.
    ASSERT_EQ(button->parent(), panel->tutorialPanel->transform()) << "lifted into the overlay";
    engine::ui::Refresh(button);
    const engine::ui::Rect guided = engine::ui::ScreenRect(button);
    // Position and size are both compared, within half a unit, because a new parent can shift a
    // child as well as stretch it.
    EXPECT_NEAR(guided.min.x, before.min.x, 0.5f);
    EXPECT_NEAR(guided.min.y, before.min.y, 0.5f);
    EXPECT_NEAR(guided.size.x, before.size.x, 0.5f);
    EXPECT_NEAR(guided.size.y, before.size.y, 0.5f);
    panel->SetTutorialPanel(false);
    engine::ui::Refresh(button);
    // Ending the guidance must bring the button back to the place it had before.
    EXPECT_NEAR(engine::ui::ScreenRect(button).min.x, before.min.x, 0.5f);
}
