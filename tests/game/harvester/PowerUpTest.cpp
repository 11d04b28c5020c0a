// The timed powers: the configuration rows' timers, the harvester's saw heads and permanent
// mega blade, the loader's magnet, and their endings (timer, day change, garage, extension).
#include "HarvesterFixture.h"
#include "game/ads/MegaBladePowerUpAdButtonController.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/HarvesterCollector.h"
#include "game/world/forest/Item.h"
#include "game/world/forest/MagnetStackPositionController.h"
#include "game/world/vehicles/PlayerCollector.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"
#include "game/world/vehicles/VehiclePowerUp.h"

namespace {
using VehicleEngine::PowerEvent;
using VehicleEngine::VehiclePowerUp;

// ---- the row's timer, with no scene (no level task: a boomerang ends like the others)

TEST(PowerEventTest, TimerStartsExtendsExpiresOnceAndCancels) {
    // One scenario of the row's timer: run drives a fresh row and may count callbacks through its
    // second argument, and the last three fields are the state expected once it returns.
    struct Case {
        const char* name;
        PowerType type;
        std::function<void(PowerEvent&, int& calls)> run;
        bool running;
        float remaining;
        int calls;
    };
    // Builds the end callback for a row. It holds the counter by reference, so the counter has to
    // live for as long as the row can still call back.
    auto count = [](int& calls) { return [&calls](PowerEvent&) { ++calls; }; };
    const Case cases[] = {
        {"start", PowerType::NoCooldown, [&](PowerEvent& r, int& c) { r.PowerUp(count(c), 0); }, true, 15, 0},
        {"extra time", PowerType::NoCooldown, [&](PowerEvent& r, int& c) { r.PowerUp(count(c), 20); }, true,
         35, 0},
        {"second pickup extends by Cooldown", PowerType::NoCooldown,
         [&](PowerEvent& r, int& c) {
             // The first pickup gives 15 s and 5 s pass, leaving 10; the second adds a whole
             // Cooldown to what is left, so the row stands at 25 and not at a fresh 15.
             r.PowerUp(count(c), 0);
             r.OnUpdate(5);
             r.PowerUp(count(c), 0);
         },
         true, 25, 0},
        {"expiry calls back once", PowerType::NoCooldown,
         [&](PowerEvent& r, int& c) {
             // 14.9 s leaves 0.1 s, the 0.2 s update crosses the end and calls back, and the 10 s
             // update meets a stopped row, which keeps the count at 1.
             r.PowerUp(count(c), 0);
             r.OnUpdate(14.9f);
             r.OnUpdate(0.2f);
             r.OnUpdate(10);
         },
         false, 0, 1},
        {"boomerang without a level task ends", PowerType::Boomerang,
         [&](PowerEvent& r, int& c) {
             // With no task manager in reach, the expiry must take the ordinary path instead of
             // renewing the boomerang.
             r.PowerUp(count(c), 0);
             r.OnUpdate(15.1f);
         },
         false, 0, 1},
        {"cancel of a stopped row still calls back", PowerType::NoCooldown,
         [&](PowerEvent& r, int& c) {
             // The row keeps its callback after stopping: the first cancel ends it and calls back,
             // the second calls back again. A callback must therefore tolerate running for a power
             // that is already over.
             r.PowerUp(count(c), 0);
             r.CancelPowerUp();
             r.CancelPowerUp();
         },
         false, 0, 2},
        {"cancel of a row that never ran calls nothing", PowerType::NoCooldown,
         [&](PowerEvent& r, int&) { r.CancelPowerUp(); }, false, 0, 0},
        {"set cooldown restarts a running row", PowerType::NoCooldown,
         [&](PowerEvent& r, int& c) {
             // 3 of the 15 seconds are left when the new cooldown arrives; the row then has the
             // full 10, neither 3 nor 13.
             r.PowerUp(count(c), 0);
             r.OnUpdate(12);
             r.SetCooldown(10);
         },
         true, 10, 0},
        {"set cooldown ignores a stopped row", PowerType::NoCooldown,
         [&](PowerEvent& r, int&) { r.SetCooldown(10); }, false, 0, 0},
        {"permanent is cleared by the next frame without a callback", PowerType::MegaBlade,
         [&](PowerEvent& r, int&) {
             // The permanent mark lasts until the first update, here one 60th of a second, and
             // leaves without the end callback. Whoever relies on a permanent power has to
             // remember it outside the row.
             r.PermanentPowerUp();
             r.OnUpdate(1.0f / 60);
         },
         false, 0, 0},
    };
    for (const Case& c : cases) {
        // A new row for each case keeps one scenario's callback and time out of the next. Cooldown
        // is 15 throughout, which is the base for the expected remaining times.
        PowerEvent row;
        row.Type = c.type;
        row.Cooldown = 15;
        int calls = 0;
        c.run(row, calls);
        EXPECT_EQ(row.IsPower(), c.running) << c.name;
        EXPECT_NEAR(row.TimeRemaining(), c.remaining, 1e-4f) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

// ---- on the shipped harvester and loader

struct PowerUpTest : HarvesterFixture {
    // Both pointers belong to the scene made by the last Build and are fetched again by the next
    // one, so they must not be used between Restart and Build.
    VehiclePowerUp* power = nullptr;
    VehicleEngine::VehicleLoaderPowerUp* magnet = nullptr;
    void SetUp() override {
        HarvesterFixture::SetUp();
        // The flag is static and outlives the scene, so a value left by an earlier test would
        // otherwise leak into this one.
        MegaBladePowerUpAdButtonController::AdPowerUpActive = false;
    }
    void Build(int level, bool withForest = false) {
        // The level goes in before the scene is built, because whether the mega blade is owned is
        // settled while the scene starts.
        Stats()->data->SetLevel(level);
        HarvesterFixture::Build(withForest);
        power = harvester->HarvesterPowerUp();
        magnet = loader->GetComponent<VehicleEngine::VehicleLoaderPowerUp>();
        // A failed assertion returns from Build only; the calling test carries on with the null
        // pointer.
        ASSERT_TRUE(power && magnet);
    }
    // Dereferences the lookup unchecked, so ask only for types that have a configuration row. The
    // Magnet row can be read through the harvester's component too.
    PowerEvent& Row(PowerType type) { return *power->Row(type); }
    // The heads shown now, as a set of names.
    std::string Heads() {
        // The order is fixed: normal, mega blade, no-cooldown, boomerang, joined by commas. Two
        // heads at once would read "MegaBladeHead,NoCooldownHead", so comparing with a single name
        // also proves that no second head is shown.
        std::string out;
        for (auto* h : {power->normalVisual.Get(), power->powerUpMegaBladeVisual.Get(),
                        power->powerUpNoCooldownVisual.Get(), power->powerUpBoomerangVisual.Get()})
            if (h->gameObject()->activeSelf()) out += (out.empty() ? "" : ",") + h->gameObject()->name();
        return out;
    }
    // Makes a level task of that type current.
    void CurrentTask(TaskType type) {
        // Needs WithTasks first, as the manager instance is missing without it. The event is put
        // straight into the manager's current slot, past its own choice of task.
        auto* tasks = TaskSystem::LevelTaskManager::Instance();
        ASSERT_TRUE(tasks);
        auto stat = std::make_shared<LevelTaskStats>();
        stat->Type = type;
        stat->NumberOfProcess = 1000;
        auto event = std::make_shared<TaskSystem::LevelTaskStatEvent>();
        event->Stat = stat;
        tasks->currentLevelTaskStatEvent = event;
    }
    // Adds the task manager to a built scene and lets a frame pass, so that CurrentTask finds the
    // instance.
    void WithTasks() {
        Make("Test/Tasks", R"({"name": "Tasks", "components": [{"type": "TaskSystem.LevelTaskManager"}]})");
        Step();
    }
};

// The time left is 15 - 5 + 15 = 25 s after the second pickup. Running 24.8 s stops about 0.2 s
// short of the end, and 0.4 s more passes it; the slack absorbs time that advances in frames.
TEST_F(PowerUpTest, APickedPowerShowsItsHeadAndTheNormalHeadComesBackAtTheEnd) {
    Build(1);
    EXPECT_EQ(Heads(), "NormalHead");
    EXPECT_FALSE(harvester->IsPower());
    power->PowerUp(PowerType::NoCooldown, false, false);
    EXPECT_EQ(Heads(), "NoCooldownHead");
    EXPECT_TRUE(harvester->IsPowerNoCooldown);
    Run(5);
    power->PowerUp(PowerType::NoCooldown, false, false);  // a second pickup extends it
    EXPECT_NEAR(Row(PowerType::NoCooldown).TimeRemaining(), 25, 0.05f);
    Run(24.8f);
    EXPECT_TRUE(harvester->IsPowerNoCooldown);
    Run(0.4f);
    EXPECT_FALSE(harvester->IsPowerNoCooldown);
    EXPECT_FALSE(power->isPower);
    EXPECT_EQ(Heads(), "NormalHead");
}

TEST_F(PowerUpTest, TheMegaBladeIsOwnedAboveLevelOne) {
    Build(1);  // level 1: the blade heats and breaks, so the temperature tutorial can run
    EXPECT_FALSE(harvester->IsPowerMegaBlade);
    EXPECT_TRUE(power->willActivatePermanentMegaBlade);
    // The data changes before the event is raised, so a listener that reads the level finds 2.
    Stats()->data->SetLevel(2);
    Stats()->OnLevelUpdated.Raise();
    EXPECT_TRUE(harvester->IsPowerMegaBlade);
    EXPECT_EQ(Heads(), "MegaBladeHead");
    Run(1);  // the row's permanent mark lapses; the harvester keeps what it was told
    EXPECT_TRUE(harvester->IsPowerMegaBlade);

    // The second half covers the other way in: no level event is raised, so the blade must come
    // from the level found at scene start.
    Restart();
    Build(3);  // a scene that starts above level 1
    EXPECT_TRUE(harvester->IsPowerMegaBlade);
    EXPECT_FALSE(power->willActivatePermanentMegaBlade);
    EXPECT_EQ(Heads(), "MegaBladeHead");
}

TEST_F(PowerUpTest, WithTheOwnedMegaBladeATimedPowerShowsNoSecondHeadAndTheBladeStays) {
    Build(2);
    // The second round catches an ending that drops the owned head or leaves state behind that
    // spoils the next pickup. 15.5 s is just beyond the 15 s the power lasts.
    for (int round = 0; round < 2; ++round) {
        power->PowerUp(PowerType::NoCooldown, false, false);
        EXPECT_EQ(Heads(), "MegaBladeHead") << round;
        Run(15.5f);
        EXPECT_FALSE(harvester->IsPowerNoCooldown);
        // isPower stays set although the timed power is over, because the owned blade still counts
        // as a power; without that blade the same ending clears it.
        EXPECT_TRUE(power->isPower) << round;  // the owned head stays the only one
        EXPECT_EQ(Heads(), "MegaBladeHead") << round;
    }
    power->PowerUp(PowerType::MegaBlade, false, false);  // developer key M on top of the owned one
    Run(16);
    EXPECT_TRUE(harvester->IsPowerMegaBlade);
    // Cancelling with all three flags set ends timed powers, yet the owned blade has to survive
    // this too.
    power->CancelPowerUps(true, true, true);
    EXPECT_TRUE(harvester->IsPowerMegaBlade);
}

TEST_F(PowerUpTest, TheDayChangeAndTheGarageEndTheTimedPowersNotTheMegaBlade) {
    for (const char* ending : {"day", "garage"}) {
        // Each ending gets its own scene, so the second pass cannot succeed merely because the
        // first had already stopped the powers.
        Restart();
        Build(2);
        Step(2);  // the owned mega blade's row mark lapses on the first frame
        // Direct calls bypass the pickup rule of one power at a time, so two harvester powers and
        // the magnet run together and a single ending has to stop all three.
        power->PowerUp(PowerType::NoCooldown, false, false);
        power->PowerUp(PowerType::Boomerang, false, false);
        magnet->PowerUp(PowerType::Magnet, false);
        ASSERT_TRUE(magnet->MagnetActive());
        if (std::string(ending) == "day") {
            // The day change is delivered to both components, one call each for the harvester's
            // and the loader's powers.
            power->NextDay();
            magnet->NextDay();
        } else {
            magnet->GarageOpened(false);  // closing does nothing
            EXPECT_TRUE(magnet->MagnetActive());
            // Only the loader's component is told about the garage, yet the harvester's two powers
            // are expected to be over right after this call, with no frame between.
            magnet->GarageOpened(true);
        }
        EXPECT_FALSE(harvester->IsPowerNoCooldown) << ending;
        EXPECT_FALSE(harvester->IsPowerBoomerang) << ending;
        EXPECT_FALSE(magnet->MagnetActive()) << ending;
        EXPECT_TRUE(harvester->IsPowerMegaBlade) << ending;
        EXPECT_EQ(Heads(), "MegaBladeHead") << ending;
    }
}

TEST_F(PowerUpTest, TheLoaderStaysPoweredWhileAHarvesterPowerRuns) {
    Build(1);
    magnet->PowerUp(PowerType::Magnet, false);
    Run(10);
    power->PowerUp(PowerType::NoCooldown, false, false);  // runs past the magnet's end
    // Reading the Cooldown from the row keeps the sum right if the configuration changes. With a
    // Cooldown of 15 it would run 15 - 10 + 0.2 = 5.2 s, ending the magnet while about 9.8 s of
    // the harvester's power remain.
    Run(Row(PowerType::Magnet).Cooldown - 10 + 0.2f);
    EXPECT_FALSE(magnet->MagnetActive());
    // MagnetActive follows the magnet's own timer, while isPower and the effect also stay on for a
    // running harvester power. The two must not be treated as the same state.
    EXPECT_TRUE(magnet->isPower);
    EXPECT_TRUE(magnet->magnetEffect->isPlaying());
}

TEST_F(PowerUpTest, AnExtensionAfterTheEndGivesTenSecondsAndWhileRunningAddsThePowerupTime) {
    Build(1);
    PowerEvent& row = Row(PowerType::NoCooldown);
    power->PowerUp(PowerType::NoCooldown, false, false);
    Run(5);
    // About 10 of the 15 seconds are left here. The exact value is kept because frame steps make
    // it slightly uneven.
    const float left = row.TimeRemaining();
    power->HandleRewardedAd(AdType::POWERUP_EXTEND_NOCOOLDOWN,
                            {std::shared_ptr<PowerEvent>(power->noCooldownEvent)});
    EXPECT_NEAR(row.TimeRemaining(), left + Config().PowerupRVTime, 1e-3f);
    // The extension restarts the elapsed count at zero while the seconds that were left are kept
    // in the new total.
    EXPECT_FLOAT_EQ(row.counter, 0);
    Run(left + Config().PowerupRVTime + 0.1f);
    EXPECT_FALSE(row.IsPower());
    // The row has expired, so there is nothing to add to: the power starts again with the fixed
    // late extension instead of the configured reward time.
    power->HandleRewardedAd(AdType::POWERUP_EXTEND_NOCOOLDOWN, {});  // no payload: the type's row
    EXPECT_TRUE(harvester->IsPowerNoCooldown);
    EXPECT_FLOAT_EQ(row.TimeRemaining(), VehiclePowerUp::kLateExtension);
    power->HandleRewardedAd(AdType::TRAILER_AD, {});  // other placements are not ours
    // No frame has passed since the last check, so the value must be unchanged to float precision.
    EXPECT_FLOAT_EQ(row.TimeRemaining(), VehiclePowerUp::kLateExtension);
}

TEST_F(PowerUpTest, TheBoomerangTaskHoldsTheBoomerangInThreeSecondSteps) {
    Build(1);
    WithTasks();
    CurrentTask(TaskType::USE_BOOMERANG);
    // Switching to the harvester during the task starts one with 20 s more.
    harvester->VehicleChangedEvent(harvester, 0);
    PowerEvent& row = Row(PowerType::Boomerang);
    EXPECT_TRUE(harvester->IsPowerBoomerang);
    EXPECT_NEAR(row.TimeRemaining(), row.Cooldown + VehiclePowerUp::kBoomerangTaskExtra, 1e-4f);
    harvester->VehicleChangedEvent(harvester, 0);  // already running: not extended again
    EXPECT_NEAR(row.TimeRemaining(), row.Cooldown + VehiclePowerUp::kBoomerangTaskExtra, 1e-4f);
    // This runs 10 s past the point where the timer would end. The current task renews it in short
    // steps, so the time left stays above 0 and at most 3 s.
    Run(row.Cooldown + VehiclePowerUp::kBoomerangTaskExtra + 10);
    EXPECT_TRUE(harvester->IsPowerBoomerang);
    EXPECT_GT(row.TimeRemaining(), 0);
    EXPECT_LE(row.TimeRemaining(), 3.0f);
    CurrentTask(TaskType::CUT_TREE);
    // The time already granted is not taken back when the task changes. At most 3 s are left, so
    // 3.05 s is enough to reach an end that is no longer renewed.
    Run(3.05f);
    EXPECT_FALSE(harvester->IsPowerBoomerang);
    // Another task current: the switch starts nothing.
    harvester->VehicleChangedEvent(harvester, 0);
    EXPECT_FALSE(harvester->IsPowerBoomerang);
}

// ---- pickups: who takes which, and what they do on arrival

struct PickupFilterTest : PowerUpTest {
    HarvesterCollector* reach = nullptr;
    PlayerCollector* cab = nullptr;
    void BuildWithForest() {
        Build(1, true);
        reach = harvester->GetComponentInChildren<HarvesterCollector>(true);
        cab = loader->GetComponentInChildren<PlayerCollector>(true);
        // The harvester's collector must point at the very power component the tests read;
        // otherwise a pickup could start a power they do not see.
        ASSERT_TRUE(reach && cab && reach->collectPoint && reach->vehicle.Get() == power);
    }
    // A landed pickup of that template ("Magnet" is made here: no tree drops one).
    Item* Landed(const char* name, int slot) {
        // The template has to be registered before SpawnItem looks it up by name.
        if (std::string(name) == "Magnet")
            engine::Resources::AddPrefab("Prefabs/Item/Magnet", engine::Json::parse(R"({"name": "Magnet", "tag": "Item",
              "components": [{"type": "Item", "itemType": "MAGNET", "visual": "Visual", "effect": "Glow"},
                             {"type": "SphereCollider", "isTrigger": true, "radius": 0.6}],
              "children": [{"name": "Visual"},
                           {"name": "Glow", "components": [{"type": "ParticleSystem", "loop": true, "playOnAwake": false}]}]})"));
        TreeSystem::TreeController* tree = rig.Tree(rig.front, slot);
        tree->SpawnItem(name);
        Item* pickup = tree->item.Get();
        // Lets the spawned pickup finish landing; before that it may not be collectable, and a
        // refusal would prove nothing.
        Run(0.6f);
        return pickup;
    }
    // The trigger handlers are called directly with this collider, so the outcome rests on the
    // collectors' rules and not on vehicles touching the pickup.
    static engine::Collider* Body(Item* pickup) { return pickup->GetComponent<engine::Collider>(); }
};

TEST_F(PickupFilterTest, TheHarvesterTakesItsPowersOnlyStandingAndUnpoweredTheLoaderOnlyMagnets) {
    BuildWithForest();
    Item* cooldown = Landed("NoCooldown", 0);
    ASSERT_TRUE(cooldown && cooldown->collectable);
    cab->OnTriggerEnter(Body(cooldown));
    EXPECT_FALSE(cooldown->isArrived);  // not the loader's
    // The same pickup goes through every refusal with one condition changed at a time, so a
    // refused attempt must leave it collectable for the next.
    harvester->moving = true;
    reach->OnTriggerStay(Body(cooldown));
    EXPECT_FALSE(cooldown->isArrived);
    harvester->moving = false;
    power->PowerUp(PowerType::Boomerang, false, false);
    reach->OnTriggerStay(Body(cooldown));
    EXPECT_FALSE(cooldown->isArrived);  // one power at a time
    Row(PowerType::Boomerang).CancelPowerUp();
    reach->OnTriggerStay(Body(cooldown));
    EXPECT_TRUE(cooldown->isArrived);
    // Arrival and effect are separate: isArrived is set at once, but the power starts after the
    // flight, and then the pickup's object is switched off.
    Run(2.0f);
    EXPECT_TRUE(harvester->IsPowerNoCooldown);
    EXPECT_FALSE(cooldown->gameObject()->activeSelf());

    Item* magnetPickup = Landed("Magnet", 1);
    ASSERT_TRUE(magnetPickup);
    // Ends the running power first, so that the refusal below comes from the kind of pickup and
    // not from the one-power rule.
    Row(PowerType::NoCooldown).CancelPowerUp();
    reach->OnTriggerStay(Body(magnetPickup));
    EXPECT_FALSE(magnetPickup->isArrived);  // not the harvester's
    cab->OnTriggerEnter(Body(magnetPickup));
    EXPECT_TRUE(magnetPickup->isArrived);
    Run(6.0f);  // a long flight to the loader
    EXPECT_TRUE(magnet->MagnetActive());
    EXPECT_FALSE(harvester->IsPowerNoCooldown);
}

TEST_F(PickupFilterTest, HarvesterPickupsHideInTheLoaderAndGoWithTheirAreaMagnetsStay) {
    BuildWithForest();
    Item* boomerang = Landed("Boomerang", 0);
    Item* magnetPickup = Landed("Magnet", 1);
    ASSERT_TRUE(boomerang && magnetPickup);
    dock->OnVehicleChanged.Raise(loader, 0);
    // Checks the visual child, which is what a vehicle change hides and shows. The clearing of the
    // area further down acts on the pickup's own object.
    EXPECT_FALSE(boomerang->visual->gameObject()->activeSelf());
    EXPECT_TRUE(magnetPickup->visual->gameObject()->activeSelf());
    dock->OnVehicleChanged.Raise(harvester, 0);
    EXPECT_TRUE(boomerang->visual->gameObject()->activeSelf());
    EXPECT_TRUE(boomerang->effect->isPlaying());
    // The two trees that dropped the pickups are felled last, after slots 2 to 4, so both pickups
    // lie there until the area is cleared.
    for (int i = 2; i < 5; ++i) rig.Fell(*this, rig.Tree(rig.front, i));
    rig.Fell(*this, rig.Tree(rig.front, 0));
    rig.Fell(*this, rig.Tree(rig.front, 1));
    EXPECT_FALSE(boomerang->gameObject()->activeSelf());  // the cleared area takes it
    EXPECT_TRUE(magnetPickup->gameObject()->activeSelf());
    EXPECT_TRUE(magnetPickup->collectable);
}

TEST_F(PickupFilterTest, TheMagnetPullsEveryLooseLogOntoTheParkingSpot) {
    BuildWithForest();
    auto* spot = engine::Instantiate(std::string_view("Prefabs/Trees/ParkingSpot"))
                     ->GetComponent<MagnetStackPositionController>();
    ASSERT_TRUE(spot);
    // Far from the logs on purpose of the check: the nearer one, at (5, 0, -4), is 14 and 6 units
    // away on x and z, about 15.2 in all, so only a pull can bring it here.
    spot->transform()->SetPosition({-9, 0, -10});
    Step();
    Resource* logs[] = {Piece("Log", {3, 0, 3}), Piece("Log", {5, 0, -4})};
    Resource* plank = Piece("Plank", {4, 0, 4});
    Resource* held = Piece("Log", {6, 0, 6}, false);  // not released: still on its stack
    magnet->PowerUp(PowerType::Magnet, false);
    Run(1.2f);
    // Exactly two: the plank is of the wrong kind and the third log is unreleased. This is
    // asserted first because the parent checks below mean little if the pull has not finished.
    ASSERT_EQ(spot->_resources.size(), 2u);
    for (Resource* log : logs) EXPECT_EQ(log->transform()->parent(), spot->_stackController->transform());
    EXPECT_NE(plank->transform()->parent(), spot->_stackController->transform());
    EXPECT_NE(held->transform()->parent(), spot->_stackController->transform());
    EXPECT_EQ(spot->_data->LogCount(), 0);  // gathered logs are not saved
    EXPECT_TRUE(spot->IsHaveResource());
}

}  // namespace
