// Upgrade lines: levels and their saved records, the value formulas, the daily reset of the
// blade power, the upgrade signal and paying before the level rises.
#include "LoaderRig.h"
#include "game/ads/AdManager.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"

using UpgradeTest = WorldFixture;
using VehicleEngine::UpgradeType;
using VehicleEngine::VehicleUpgrade;

namespace {
// The counter gives every object its own path, so one test can make several vehicles of a type.
// Levels are kept under the line's Id, which is built from the type and not from the path, so a
// vehicle made after a restart finds what an earlier one of its type bought.
VehicleUpgrade* Vehicle(WorldFixture& f, const std::string& type) {
    static int n = 0;
    engine::GameObject* go =
        f.Make("Test/Upgrade" + std::to_string(n++),
               R"({"name": ")" + type +
                   R"(", "components": [{"type": "VehicleEngine.VehicleUpgrade", "vehicleType": ")" + type +
                   R"("}]})");
    return go->GetComponent<VehicleUpgrade>();
}
}  // namespace

TEST_F(UpgradeTest, EveryVehicleGetsOneLineAtLevel1PerRowOfItsTable) {
    const std::vector<std::pair<std::string, size_t>> vehicles = {
        {"Loader", Config().LoaderUpgradeStats.size()},
        {"Harvester", Config().HarvesterUpgradeStats.size()},
        {"Forklift", Config().ForkliftUpgradeStats.size()},
        {"AutoHarvester", Config().AutoHarvesterUpgradeStats.size()}};
    for (auto& [type, rows] : vehicles) {
        VehicleUpgrade* v = Vehicle(*this, type);
        ASSERT_EQ(v->Events.size(), rows) << type;
        // An empty table would let the loop below pass without checking a single line.
        ASSERT_GT(rows, 0u);
        for (auto& line : v->Events) {
            EXPECT_EQ(line->CurrentLevel(), 1);
            // For example Harvester_BladePower. Saved levels depend on this form.
            EXPECT_EQ(line->Id(), type + "_" + engine::EnumName(line->stats->Type));
            EXPECT_TRUE(line->Stat());
        }
    }
    // The shared row took the remote step.
    VehicleUpgrade* harvester = Vehicle(*this, "Harvester");
    auto* power = harvester->FindEvent(UpgradeType::BladePower);
    ASSERT_TRUE(power);
    EXPECT_FLOAT_EQ(power->stats->AmountOfIncrease, static_cast<float>(ABParameters::UPGRADE_MULTIPLIER));
    // The remote step is written into the configured row itself, so every line that reads the row
    // sees it.
    EXPECT_EQ(Config().HarvesterUpgradeStats[0]->AmountOfIncrease, power->stats->AmountOfIncrease);
    EXPECT_EQ(harvester->FindEvent(UpgradeType::ForkliftSpeed), nullptr);
}

TEST_F(UpgradeTest, SpeedAndCapacityFollowTheirFormulasLevelByLevel) {
    LoaderRig rig = LoaderRig::Build(*this, 2, 2, false);
    VehicleUpgrade* v = rig.loader->Upgrade();
    auto* speed = v->FindEvent(UpgradeType::VehicleSpeed);
    auto* capacity = v->FindEvent(UpgradeType::Capacity);
    ASSERT_TRUE(speed && capacity);
    const GameConfig& c = Config();
    for (int level = 1; level <= 4; ++level) {
        // The first pass checks the untouched lines, and each later pass buys one level of both
        // before it looks.
        if (level > 1) {
            ASSERT_TRUE(v->Upgrade(UpgradeType::VehicleSpeed));
            ASSERT_TRUE(v->Upgrade(UpgradeType::Capacity));
        }
        EXPECT_EQ(speed->CurrentLevel(), level);
        EXPECT_FLOAT_EQ(
            rig.loader->controller->currentSpeed,
            c.DefaultLoaderSpeed + speed->stats->AmountOfIncrease * static_cast<float>(level - 1));
        EXPECT_FLOAT_EQ(rig.loader->controller->rocketSpeedMultiplier, 1.75f);
        EXPECT_EQ(rig.cab->Capacity(),
                  c.LoaderCapacity + (level - 1) * static_cast<int>(capacity->stats->AmountOfIncrease) + 500);
        EXPECT_EQ(speed->NextPrice(), speed->stats->Price * level);
    }
}

// A levelled step holds from its level until the next entry: 0.5 up to level 2, 1.0 at levels 3
// and 4, 2.0 from level 5. A milestone is reported only at exactly its level, while the last
// visual stays until a later one replaces it.
TEST_F(UpgradeTest, LineHelpersReadStepsPricesAndMilestonesAtTheRightLevels) {
    VehicleUpgrade* v = Vehicle(*this, "Loader");
    auto* line = v->FindEvent(UpgradeType::VehicleSpeed);
    UpgradeStats* row = line->Stat();
    row->MaxLevel = 10;
    row->AmountOfIncrease = 0.5f;
    row->LeveledAmountOfIncreseases = {{3, 1.0f}, {5, 2.0f}};
    row->VisualUpgrades = {{}, {}};
    row->VisualUpgrades[0].Level = 2;
    row->VisualUpgrades[1].Level = 4;
    struct Row {
        int level;
        float leveledStep;
        bool milestone;
        int lastVisual;  // index into VisualUpgrades, -1 none
    };
    const std::vector<Row> rows = {{1, 0.5f, false, -1}, {2, 0.5f, true, 0},  {3, 1.0f, false, 0},
                                   {4, 1.0f, true, 1},   {5, 2.0f, false, 1}, {6, 2.0f, false, 1}};
    for (const Row& r : rows) {
        while (line->CurrentLevel() < r.level) ASSERT_TRUE(line->Upgrade());
        EXPECT_FLOAT_EQ(line->LeveledAmountOfIncresase(), r.leveledStep) << r.level;
        EXPECT_EQ(line->IsVisualUpgradeTime(), r.milestone) << r.level;
        const VisualUpgradeData* last = line->GetLastVisualUpgrade();
        // The pointer leads into the row's own vector, so subtracting the start gives the index.
        // Null, before the first milestone, becomes -1.
        EXPECT_EQ(last ? static_cast<int>(last - row->VisualUpgrades.data()) : -1, r.lastVisual) << r.level;
    }
    EXPECT_EQ(line->VisualLevel(), 2);
    // Prices: money rows by level, the repair and gear rows flat.
    VehicleUpgrade* h = Vehicle(*this, "Harvester");
    for (auto& l : h->Events) {
        // Two purchases bring each line from level 1 to 3, where a price that grows by level
        // differs clearly from a flat one.
        ASSERT_TRUE(l->Upgrade());
        ASSERT_TRUE(l->Upgrade());
        const bool flat = !l->UseMoney() || l->stats->Type == UpgradeType::BladeRepair;
        EXPECT_EQ(l->NextPrice(), flat ? l->stats->Price : l->stats->Price * 3) << l->Id();
    }
}

// The line keeps two counts. Both stand at 4 after three purchases. The new day sets only the
// daily one back to 1, and the next purchase makes it 2 while the bought level goes on from 4.
TEST_F(UpgradeTest, TheBladePowerCountedSinceTheDayBeganReturnsTo1EachNewDay) {
    Restart([] { engine::GameObject::Create("Days")->AddComponent<DaySystem::DayManager>(); });
    VehicleUpgrade* h = Vehicle(*this, "Harvester");
    ASSERT_TRUE(h->_resetableUpgrade);
    EXPECT_EQ(h->_resetableUpgrade, h->FindEvent(UpgradeType::BladePower));
    EXPECT_EQ(h->_resetableUpgrade->stats->MaxLevel, 999);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h->Upgrade(UpgradeType::BladePower));
    EXPECT_EQ(h->_resetableUpgrade->CurrentLevel(), 4);
    EXPECT_EQ(h->_resetableUpgrade->ResetableLevel(), 4);
    DaySystem::DayManager::Instance()->NextDay();
    EXPECT_EQ(h->_resetableUpgrade->ResetableLevel(), 1);
    EXPECT_EQ(h->_resetableUpgrade->CurrentLevel(), 4);  // the bought level (and its price) stays
    ASSERT_TRUE(h->Upgrade(UpgradeType::BladePower));
    EXPECT_EQ(h->_resetableUpgrade->ResetableLevel(), 2);

    // Switched off remotely: a plain line and no resetable record.
    ABParameters::DIFFICULTY_RESET_ON = false;
    Restart();
    VehicleUpgrade* plain = Vehicle(*this, "Harvester");
    EXPECT_EQ(plain->_resetableUpgrade, nullptr);
    EXPECT_EQ(dynamic_cast<VehicleUpgrade::ResetableUpgradeEvent*>(plain->FindEvent(UpgradeType::BladePower)),
              nullptr);
    // (The record of the earlier run stays in the save: the day change wrote it.)
}

TEST_F(UpgradeTest, OnUpgradedIsRaisedOncePerBoughtLevelAfterItIsSaved) {
    Restart([] { engine::GameObject::Create("Tasks")->AddComponent<TaskSystem::LevelTaskManager>(); });
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    auto task = std::make_shared<LevelTaskStats>();
    task->Type = TaskType::MAKE_UPGRADE;
    task->NumberOfProcess = 5;
    tasks->SetCurrentTask(1, 3, task);
    VehicleUpgrade* v = Vehicle(*this, "Loader");
    auto* line = v->FindEvent(UpgradeType::Capacity);
    // With a maximum of 2 the first purchase succeeds and the second is refused, which separates
    // bought levels from mere attempts.
    line->stats->MaxLevel = 2;
    std::vector<int> seen;
    v->OnUpgraded.Subscribe(v, [&](VehicleUpgrade::UpgradeEvent* l) { seen.push_back(l->CurrentLevel()); });
    EXPECT_TRUE(v->Upgrade(UpgradeType::Capacity));
    EXPECT_FALSE(v->Upgrade(UpgradeType::Capacity));    // at its maximum
    EXPECT_FALSE(v->Upgrade(UpgradeType::BladePower));  // no such row on the loader
    // A single entry of 2 shows that the refused calls raised nothing, and that the level had
    // already risen when the listener ran.
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_EQ(tasks->currentLevelTaskStatEvent->Counter, 1);
    // Saved at once: a restart reads it back.
    engine->SendApplicationPause(true);
    Restart();
    EXPECT_EQ(Vehicle(*this, "Loader")->FindEvent(UpgradeType::Capacity)->CurrentLevel(), 2);
}

TEST_F(UpgradeTest, APurchaseIsChargedFirstAndTheLevelRisesOnlyWhenTheChargeWentThrough) {
    VehicleUpgrade* h = Vehicle(*this, "Harvester");
    auto* power = h->FindEvent(UpgradeType::BladePower);            // money, price x level
    auto* durability = h->FindEvent(UpgradeType::BladeDurability);  // gears, flat
    ASSERT_TRUE(power && durability && power->UseMoney() && !durability->UseMoney());
    int raised = 0;
    h->OnUpgraded.Subscribe(h, [&](VehicleUpgrade::UpgradeEvent*) { ++raised; });

    // One coin short is the closest refusal. The level, the balance and the signal count must all
    // stay as they were.
    Stats()->SetMoney(power->NextPrice() - 1);
    EXPECT_FALSE(h->Purchase(UpgradeType::BladePower));
    EXPECT_EQ(power->CurrentLevel(), 1);
    EXPECT_EQ(Stats()->CurrentMoney(), power->NextPrice() - 1);
    EXPECT_EQ(raised, 0);

    Stats()->SetMoney(1000);
    // Kept before buying, because NextPrice already gives the higher price of level 2 afterwards.
    const int price = power->NextPrice();
    EXPECT_TRUE(h->Purchase(UpgradeType::BladePower));
    EXPECT_EQ(power->CurrentLevel(), 2);
    EXPECT_EQ(Stats()->CurrentMoney(), 1000 - price);

    // Adds the price of one purchase, so the second attempt below fails for lack of gears.
    Stats()->AddBladeCurrency(durability->NextPrice());
    const int gears = Stats()->BladeCurrency();
    EXPECT_TRUE(h->Purchase(UpgradeType::BladeDurability));
    EXPECT_EQ(Stats()->BladeCurrency(), gears - durability->stats->Price);
    EXPECT_FALSE(h->Purchase(UpgradeType::BladeDurability));  // no gears left
    EXPECT_EQ(durability->CurrentLevel(), 2);

    const int money = Stats()->CurrentMoney();
    EXPECT_TRUE(h->Purchase(UpgradeType::BladePower, true));  // free: nothing taken
    EXPECT_EQ(Stats()->CurrentMoney(), money);
    // The maximum is lowered to the level already reached, and 100 gears are added so that a wrong
    // charge would show in the balance.
    durability->stats->MaxLevel = durability->CurrentLevel();
    Stats()->AddBladeCurrency(100);
    EXPECT_FALSE(h->Purchase(UpgradeType::BladeDurability));  // at the maximum: not charged
    EXPECT_EQ(Stats()->BladeCurrency(), gears - durability->stats->Price + 100);
    // Two paid purchases and the free one raise the signal, and the three refused attempts don't.
    EXPECT_EQ(raised, 3);
    // The badge test counts affordable money lines only, even at their maximum.
    Stats()->SetMoney(0);
    EXPECT_FALSE(h->CheckUpgrade());
    // Worked out from the row and the level, which is 3 after the paid and the free purchase, so
    // the balance matches three times the row price.
    Stats()->SetMoney(power->stats->Price * power->CurrentLevel());
    power->stats->MaxLevel = power->CurrentLevel();
    EXPECT_TRUE(h->CheckUpgrade());
}

TEST_F(UpgradeTest, TheSpeedRewardMultipliesOnTopOfThePermanentBoostUntilItsReset) {
    Restart([] { engine::GameObject::Create("Ads")->AddComponent<Monetization::AdManager>(); });
    LoaderRig rig = LoaderRig::Build(*this, 1, 1, false);
    // The input is sent again before each of the five steps, so the speed is read while the loader
    // is being driven and has had time to settle.
    auto drive = [&] {
        for (int i = 0; i < 5; ++i) {
            rig.loader->Move({0, 1});
            Step();
        }
        return rig.loader->Speed();
    };
    const float base = Config().DefaultLoaderSpeed;
    EXPECT_NEAR(drive(), base * 1.75f, 1e-3f);
    auto* ads = Monetization::AdManager::Instance();
    ads->OnRewarded.Raise(AdType::TOOLBOX_VEHICLE_SPEED, {1.5f});
    // The factors multiply: 1.5 * 1.75 makes 2.625 times the base. Adding the two bonuses would
    // give only 2.25.
    EXPECT_NEAR(drive(), base * 1.5f * 1.75f, 1e-3f);
    ads->OnReset.Raise(AdType::LOADER_SPEED_ROCKET_REWARD, {});  // the rocket is owned: stays
    // Ends only the timed factor, so the speed falls back to 1.75 times the base and not to the
    // base itself.
    ads->OnReset.Raise(AdType::TOOLBOX_VEHICLE_SPEED, {1});
    EXPECT_NEAR(drive(), base * 1.75f, 1e-3f);
    engine::LogCapture log;
    ads->OnRewarded.Raise(AdType::TOOLBOX_VEHICLE_SPEED, {});  // no factor: ignored, logged
    EXPECT_TRUE(log.Contains("speed reward without a speed factor"));
    EXPECT_NEAR(drive(), base * 1.75f, 1e-3f);
}
