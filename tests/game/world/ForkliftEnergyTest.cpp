// Forklift batteries, the recharge station, the empty-forklift warning and its focus camera,
// live forklift upgrades and the auto-sell truck.
#include "LoaderRig.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/tween/Tween.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/ForkliftEnegyController.h"
#include "game/world/vehicles/RechargeStationController.h"
#include "game/world/vehicles/VehicleForklift.h"
#include "game/world/vehicles/VehicleTruck.h"
#include "game/world/vehicles/ui/AutomationUIController.h"

using VehicleEngine::ForkliftEnegyController;
using VehicleEngine::UpgradeType;
using VehicleEngine::VehicleForklift;

namespace {
struct ForkliftEnergyTest : WorldFixture {
    AutomationUIController* ui = nullptr;
    engine::VirtualCamera* focusCam = nullptr;
    int made = 0;

    void SetUp() override {
        WorldFixture::SetUp();
        Boot();
    }
    // The warning HUD, its focus camera and target, and a tutorial with the two battery steps.
    void Boot(bool withTutorial = true) {
        Restart([withTutorial] {
            auto* target = engine::GameObject::Create("FocusTarget");
            target->AddComponent<AutomationEnergyFocusTargetController>();
            auto* cam = engine::GameObject::Create("FocusCam");
            cam->AddComponent<engine::VirtualCamera>()->priority = 1;
            cam->AddComponent<AutomationEnergyFocusCameraController>();
            if (withTutorial) {
                auto* t = engine::GameObject::Create("Tutorial")->AddComponent<TutorialManager>();
                t->events.resize(2);
                t->events[0].Action = "ResawForkliftBought";
                t->events[0].shouldTriggerNextStep = true;
                t->events[1].Action = "PlaceBattery";
            }
        });
        engine::GameObject* hud = Make("Test/Warning", R"({"name": "Warning", "components": [
            {"type": "AutomationUIController", "_button": "Warning/Button", "_notificationCountText": "Warning/Count"}],
          "children": [{"name": "Button", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]},
                       {"name": "Count", "rect": {}, "components": [{"type": "Text"}]}]})");
        ui = hud->GetComponent<AutomationUIController>();
        focusCam = AutomationEnergyFocusCameraController::Instance()->vCam.Get();
        Step();
    }
    VehicleForklift* Forklift(const std::string& id, engine::Vector3 at = {0, 0, 0}) {
        engine::GameObject* go = engine::Instantiate(std::string_view("Prefabs/Vehicles/Forklift"));
        auto* f = go->GetComponent<VehicleForklift>();
        f->id = id;
        // The record is asked for at creation; these tests name their forklifts afterwards.
        auto* energy = go->GetComponentInChildren<ForkliftEnegyController>();
        energy->_data = DataManager::Instance()->GetData<ForkliftEnergy_Data>(id + "Energy");
        go->transform()->SetPosition(at);
        Step();
        return f;
    }
    static ForkliftEnegyController* Energy(VehicleForklift* f) {
        return f->gameObject()->GetComponentInChildren<ForkliftEnegyController>();
    }
    // Drives the forklift along +x for `seconds` on a tween, as a machine trip would.
    void Drive(VehicleForklift* f, float seconds) {
        f->SetMoving(true);
        engine::Tween::Move(f->transform(), f->transform()->position() + engine::Vector3(100, 0, 0), 100.0f)
            .SetEase(engine::Ease::Linear)
            .SetTarget(f->transform());
        Run(seconds);
    }
    void GiveBattery(LoaderRig& rig) {
        rig.loader->AddBattery(engine::Instantiate(std::string_view("Prefabs/Item/ForkliftBattery"), rig.loader->Slot()));
    }
    static void Touch(engine::Component* c, VehicleEngine::VehicleLoader* loader) {
        c->OnTriggerEnter(loader->GetComponent<engine::Collider>());
    }
    TutorialManager* Tutorial() { return TutorialManager::Instance(); }
};
}  // namespace

TEST_F(ForkliftEnergyTest, DrivingDrainsOneStepPerFullSecondAndStandingStillNothing) {
    VehicleForklift* f = Forklift("F1");
    ForkliftEnegyController* e = Energy(f);
    const float full = Config().ForkliftMaxEnergy;
    ASSERT_EQ(e->CurrentEnergy(), full);
    ASSERT_TRUE(f->HasEnergy());
    // Standing still keeps the energy, whatever HasEnergy says.
    f->SetHasEnergy(false);
    Run(3);
    EXPECT_EQ(e->CurrentEnergy(), full);
    f->SetHasEnergy(true);
    // 2.5 s of driving: two steps; the half second waits in the timer for the next drive.
    Drive(f, 2.5f);
    f->SetMoving(false);
    EXPECT_EQ(e->CurrentEnergy(), full - 2 * Config().ForkliftEnergyUsage);
    EXPECT_FLOAT_EQ(e->_data->EnergyAmount(), 2 * Config().ForkliftEnergyUsage);
    Run(2);
    f->SetMoving(true);
    Run(0.55f);
    EXPECT_EQ(e->CurrentEnergy(), full - 3 * Config().ForkliftEnergyUsage);
    // The used energy is what is saved, so a restart keeps it.
    DataManager::Instance()->SaveData();
    Boot();
    f = Forklift("F1");
    EXPECT_EQ(Energy(f)->CurrentEnergy(), full - 3 * Config().ForkliftEnergyUsage);
}

TEST_F(ForkliftEnergyTest, AnEmptyBatteryStopsTheTripWhereItIsAndARechargeResumesIt) {
    VehicleForklift* f = Forklift("F1");
    ForkliftEnegyController* e = Energy(f);
    e->_data->SetEnergyAmount(Config().ForkliftMaxEnergy - 1);
    e->SetCurrentEnergy(1);
    Drive(f, 1.2f);
    // Empty after one more step: stopped, listed, asleep, trip still open.
    EXPECT_LE(e->CurrentEnergy(), 0);
    EXPECT_FALSE(f->HasEnergy());
    EXPECT_TRUE(f->Moving());
    EXPECT_EQ(ui->Count(), 1);
    EXPECT_TRUE(e->_sleepFX->isPlaying());
    const engine::Vector3 stopped = f->transform()->position();
    Run(2);
    ExpectNear(f->transform()->position(), stopped);
    // The loader brings a battery: it lands in the box, the forklift recharges and drives on.
    LoaderRig rig = LoaderRig::Build(*this, 4, 0, false);
    GiveBattery(rig);
    ASSERT_TRUE(rig.loader->TakeBattery());
    Touch(e, rig.loader);
    EXPECT_FALSE(rig.loader->TakeBattery());
    Run(0.5f + e->_rechargedFX->duration);
    EXPECT_EQ(e->CurrentEnergy(), Config().ForkliftMaxEnergy);
    EXPECT_EQ(e->_data->EnergyAmount(), 0);
    EXPECT_TRUE(f->HasEnergy());
    EXPECT_EQ(ui->Count(), 0);
    Run(0.5f);
    EXPECT_GT(f->transform()->position().x, stopped.x + 0.2f);
}

TEST_F(ForkliftEnergyTest, AFullBatteryOrAMissingBatteryTakesNothingFromTheLoader) {
    VehicleForklift* f = Forklift("F1");
    ForkliftEnegyController* e = Energy(f);
    LoaderRig rig = LoaderRig::Build(*this, 4, 0, false);
    GiveBattery(rig);
    Touch(e, rig.loader);  // full: the battery stays on the loader
    EXPECT_TRUE(rig.loader->TakeBattery());
    // Saved as held but its model gone: no recharge starts and the step stays open.
    Tutorial()->StartEvent("PlaceBattery");
    e->SetCurrentEnergy(0);
    engine->DestroyImmediate(rig.loader->battery.Get());
    Touch(e, rig.loader);
    Run(3);
    EXPECT_LE(e->CurrentEnergy(), 0);
    EXPECT_FALSE(Tutorial()->EventIsCompleted("PlaceBattery"));
}

TEST_F(ForkliftEnergyTest, TheStationRefusesBeforeTheTutorialStepAndWithAFullSlot) {
    engine::GameObject* go = Make("Test/Station", R"({"name": "Station", "components": [
        {"type": "RechargeStationController", "spawnPoint": "Station/Spawn"}, {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]}],
      "children": [{"name": "Spawn", "position": [0, 1, 0]},
                   {"name": "Zone", "components": [{"type": "InteractionController", "interactionTime": 0.5}]}]})");
    auto* station = go->GetComponent<RechargeStationController>();
    auto* toast = engine::Instantiate(std::string_view("Prefabs/UI/FloatingUI"))->GetComponent<FloatingUI>();
    Step();
    LoaderRig rig = LoaderRig::Build(*this, 4, 0, false);
    station->vehicle = rig.loader;
    // The resaw forklift's step has not started: no battery.
    station->GenerateBattery();
    Run(1);
    EXPECT_FALSE(rig.loader->TakeBattery());
    EXPECT_EQ(toast->CurrentText(), RechargeStationController::kNotReady);
    // Started: a battery jumps into the slot and the step is done.
    ASSERT_TRUE(Tutorial()->StartEvent("ResawForkliftBought"));
    int taken = 0;
    station->OnTakeBattery.Subscribe(station, [&] { ++taken; });
    station->GenerateBattery();
    station->GenerateBattery();  // a second firing while it flies sends no other
    Run(1);
    EXPECT_TRUE(rig.loader->TakeBattery());
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(Tutorial()->EventIsCompleted("ResawForkliftBought"));
    // With a battery aboard the zone does not start.
    Touch(station, rig.loader);
    EXPECT_EQ(toast->CurrentText(), RechargeStationController::kSlotTaken);
}

TEST_F(ForkliftEnergyTest, TheWarningFocusesEmptyForkliftsInTurnAndWraps) {
    VehicleForklift* a = Forklift("A", {10, 0, 0});
    VehicleForklift* b = Forklift("B", {-10, 0, 0});
    Energy(b)->SetCurrentEnergy(0);
    Energy(a)->SetCurrentEnergy(0);
    Energy(a)->SetCurrentEnergy(-1);  // listed once
    EXPECT_EQ(ui->Count(), 2);
    EXPECT_EQ(ui->_notificationCountText->text, "2");
    Step();
    EXPECT_TRUE(ui->_button->gameObject()->activeSelf());
    engine::Transform* target = ui->_focusTarget.Get();
    std::vector<float> xs;
    for (int i = 0; i < 3; ++i) {
        ui->HandleForkliftWarningButtonClick();
        EXPECT_EQ(focusCam->priority, AutomationUIController::kFocusPriority);
        Run(1.1f);
        xs.push_back(target->position().x);
    }
    // In the order they ran empty (b first), then around again.
    EXPECT_NEAR(xs[0], -10, 0.05f);
    EXPECT_NEAR(xs[1], 10, 0.05f);
    EXPECT_NEAR(xs[2], -10, 0.05f);
    Run(1.0f);  // two seconds after the last click
    EXPECT_EQ(focusCam->priority, AutomationUIController::kRestPriority);
    // Both recharged: the list empties and the button goes.
    Energy(a)->StartRoutine(Energy(a)->RechargeEnergy());
    Energy(b)->StartRoutine(Energy(b)->RechargeEnergy());
    Run(2);
    EXPECT_EQ(ui->Count(), 0);
    EXPECT_FALSE(ui->_button->gameObject()->activeSelf());
}

TEST_F(ForkliftEnergyTest, AnUpgradeAtAMilestoneChangesEveryForkliftAtOnceAndOnlyItsOwnStack) {
    VehicleForklift* a = Forklift("A");
    VehicleForklift* b = Forklift("B");
    Stats()->AddMoney(100000);
    VehicleUpgrade* upA = a->GetComponent<VehicleUpgrade>();
    const float baseSpeed = Config().ForkliftBaseSpeed;
    ASSERT_TRUE(upA->Purchase(UpgradeType::ForkliftSpeed));
    ASSERT_TRUE(upA->Purchase(UpgradeType::ForkliftCapacity));
    ASSERT_TRUE(upA->Purchase(UpgradeType::ForkliftEnergy));
    const float speedStep = upA->FindEvent(UpgradeType::ForkliftSpeed)->stats->AmountOfIncrease;
    const float energyStep = upA->FindEvent(UpgradeType::ForkliftEnergy)->stats->AmountOfIncrease;
    for (VehicleForklift* f : {a, b}) {
        EXPECT_FLOAT_EQ(f->CurrentSpeed, baseSpeed + speedStep);
        EXPECT_EQ(f->CurrentCapacity, Config().ForkliftCapacity + 1);
        EXPECT_FLOAT_EQ(f->CurrentEnergy, Config().ForkliftMaxEnergy + energyStep);
    }
    EXPECT_EQ(a->stackController->Capacity(), Config().ForkliftCapacity + 1);
    EXPECT_EQ(b->stackController->Capacity(), Config().ForkliftCapacity);
    // The bigger battery is felt: a recharge fills it to the new size.
    ForkliftEnegyController* e = Energy(b);
    e->SetCurrentEnergy(0);
    e->StartRoutine(e->RechargeEnergy());
    Run(2);
    EXPECT_FLOAT_EQ(e->CurrentEnergy(), Config().ForkliftMaxEnergy + energyStep);
    EXPECT_FLOAT_EQ(e->_fillImage->fillAmount(), 1.0f);
    // After a restart every forklift starts from the saved levels, stacks included.
    DataManager::Instance()->SaveData();
    Boot();
    b = Forklift("B");
    EXPECT_EQ(b->stackController->Capacity(), Config().ForkliftCapacity + 1);
    EXPECT_FLOAT_EQ(b->CurrentSpeed, baseSpeed + speedStep);
}

TEST_F(ForkliftEnergyTest, ALevelThatIsNoMilestoneWaitsForTheNextStart) {
    VehicleForklift* f = Forklift("A");
    VehicleUpgrade* up = f->GetComponent<VehicleUpgrade>();
    auto* line = up->FindEvent(UpgradeType::ForkliftSpeed);
    auto* row = line->Stat();
    auto saved = row->VisualUpgrades;
    row->VisualUpgrades.clear();  // no milestone at level 2
    Stats()->AddMoney(100000);
    ASSERT_TRUE(up->Purchase(UpgradeType::ForkliftSpeed));
    EXPECT_FLOAT_EQ(f->CurrentSpeed, Config().ForkliftBaseSpeed);
    row->VisualUpgrades = saved;
    f->ApplyUpgrades();
    EXPECT_FLOAT_EQ(f->CurrentSpeed, Config().ForkliftBaseSpeed + row->AmountOfIncrease);
}

TEST_F(ForkliftEnergyTest, TheTruckSellsItsLoadLastPieceFirstThenReportsEmpty) {
    Make("Test/Sell", R"({"name": "Sell", "components": [{"type": "SellPoint", "dropPoint": "Sell/Drop"}],
      "children": [{"name": "Drop", "position": [5, 0, 0]}]})");
    engine::GameObject* go = Make("Test/Truck", R"({"name": "Truck", "components": [
        {"type": "VehicleEngine.VehicleTruck", "_stackController": "Truck/Logs", "timberStack": "Truck/Planks",
         "_stackPoint": "Truck/Logs", "_timberPoint": "Truck/Planks"}],
      "children": [
        {"name": "Planks", "components": [{"type": "StackController", "id": "Planks", "pointAmount": 2, "maxHeight": 2, "pointSize": 2}]},
        {"name": "Logs", "components": [{"type": "StackController", "id": "TruckStack", "pointAmount": 6, "maxHeight": 6, "pointSize": 2}]}]})");
    auto* truck = go->GetComponent<VehicleEngine::VehicleTruck>();
    Step();
    int full = 0, emptied = 0, done = 0;
    truck->OnTruckFull.Subscribe(truck, [&] { ++full; });
    truck->OnTruckEmptied.Subscribe(truck, [&] { ++emptied; });
    // An empty truck still reports, half a second later.
    truck->StartRoutine(truck->ClearStack(nullptr, [&] { ++done; }));
    Run(0.4f);
    EXPECT_EQ(emptied, 0);
    Run(0.2f);
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(done, 1);
    std::vector<Resource*> pieces = {Piece("LOG"), Piece("PLANK"), Piece("CANT")};
    for (Resource* p : pieces) truck->AddResource(p);
    truck->AddResource(pieces[0]);  // once aboard is enough
    ASSERT_EQ(truck->resources.size(), 3u);
    EXPECT_TRUE(truck->IsLoaded());
    std::vector<Resource*> sold;
    int money = 0;
    truck->StartRoutine(truck->ClearStack([&](Resource* p, int m) {
        sold.push_back(p);
        money += m;
    }, [&] { ++done; }));
    Run(1.5f);
    EXPECT_EQ(sold, (std::vector<Resource*>{pieces[2], pieces[1], pieces[0]}));
    EXPECT_GT(money, 0);
    EXPECT_FALSE(truck->IsLoaded());
    EXPECT_EQ(emptied, 2);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(full, 0);
    for (auto& p : truck->_stackController->points) EXPECT_EQ(p->Count, 0);
}
