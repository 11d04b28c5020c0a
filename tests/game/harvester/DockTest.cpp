// The harvester dock's switching between loader and harvester: docking, the back button, the
// overheat with its re-entry cooldown, the finished forest, the day change, and the cases that
// must never leave the player stuck in the harvester.
#include "HarvesterFixture.h"

namespace {
using VehicleEngine::VehicleHarvester;

struct DockTest : HarvesterFixture {
    std::vector<std::pair<VehiclePawn*, float>> changes;
    void Listen() {
        dock->OnVehicleChanged.Subscribe(dock,
                                         [this](VehiclePawn* p, float d) { changes.emplace_back(p, d); });
    }
};

TEST_F(DockTest, StandingStillDocksAndTheBackButtonReturnsTheLoader) {
    Build(true);
    Listen();
    dock->inside = true;
    Step();
    EXPECT_TRUE(dock->used);
    EXPECT_EQ(Pawn(), harvester);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, harvester);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].first, VehicleKind::Harvester);
    auto* cockpit = CockpitSystem::CockpitManager::Instance()->CurrentCockpit();
    EXPECT_TRUE(cockpit->gameObject()->activeSelf());
    Run(1.2f);
    EXPECT_FALSE(harvester->NotUsed());
    EXPECT_NEAR(harvester->transform()->localPosition().z, rig.front->zAxis, 1e-3f);
    EXPECT_TRUE(Blade()->running);

    dock->Cancel();
    EXPECT_FALSE(dock->used);
    EXPECT_EQ(Pawn(), loader);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], std::make_pair(static_cast<VehiclePawn*>(loader), 0.0f));
    EXPECT_EQ(switches.back().first, VehicleKind::Loader);
    Run(0.7f);
    EXPECT_TRUE(harvester->NotUsed());
    EXPECT_NEAR(harvester->transform()->localPosition().z, VehicleHarvester::kParkZ, 1e-3f);
    EXPECT_FALSE(Blade()->running);
    EXPECT_FALSE(cockpit->gameObject()->activeSelf());
    EXPECT_FALSE(PlayerController::Instance()->isStop);
    // A second cancel, with the player already out, does nothing.
    dock->Cancel();
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(DockTest, AnOverheatSendsThePlayerBackAndTheBarRedocksALoaderThatStayed) {
    Build(true);
    Listen();
    DockAndDriveIn();
    dock->onEnter = true;                                     // the loader stays in the trigger
    DataManager::Instance()->Config()->TutorialClose = true;  // the tutorial forest holds the heat
    harvester->durability = 1;
    harvester->UsedEvent(1.0f);  // overheat: the dock cancels with the 2 s delay
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], std::make_pair(static_cast<VehiclePawn*>(loader), 2.0f));
    EXPECT_TRUE(dock->processing);
    EXPECT_TRUE(dock->hud->enabled());
    Run(Config().CooldownResetTime * 0.5f);
    EXPECT_TRUE(dock->processing);
    EXPECT_NEAR(dock->fill->fillAmount(), 0.5f, 0.05f);
    Run(Config().CooldownResetTime * 0.5f + 0.1f);
    EXPECT_FALSE(dock->processing);
    EXPECT_TRUE(dock->used);  // docked at once, without standing still again
    EXPECT_EQ(Pawn(), harvester);
    Run(0.8f);
    EXPECT_FALSE(harvester->NotUsed());
    // The full cooling during the wait lifted the latch: the saw heats again.
    EXPECT_FALSE(harvester->IsUsed());
    DataManager::Instance()->Config()->TutorialClose = false;
}

TEST_F(DockTest, ABrokenBladeFreezesTheReentryBar) {
    Build(true);
    DockAndDriveIn();
    dock->Cancel(2);
    harvester->Break();
    Run(Config().CooldownResetTime + 1.0f);
    EXPECT_TRUE(dock->processing);
    EXPECT_FLOAT_EQ(dock->cooldown, 0.0f);
    EXPECT_TRUE(dock->IsRepairNeed);
    EXPECT_TRUE(dock->repairPanel->gameObject()->activeSelf());
    harvester->Repair();
    EXPECT_FALSE(dock->IsRepairNeed);
    Run(Config().CooldownResetTime + 0.1f);
    EXPECT_FALSE(dock->processing);
}

TEST_F(DockTest, ACancelDuringTheDriveInIsCarriedOutWhenItEnds) {
    Build(true);
    Listen();
    dock->inside = true;
    Step();
    Run(0.6f);  // the drive in has started
    ASSERT_TRUE(harvester->IsMoving());
    dock->Cancel();
    EXPECT_TRUE(dock->used);
    EXPECT_TRUE(dock->CancelPending());
    Run(0.5f);
    EXPECT_FALSE(dock->used);
    EXPECT_EQ(Pawn(), loader);
    Run(0.7f);
    EXPECT_TRUE(harvester->NotUsed());
    EXPECT_NEAR(harvester->transform()->localPosition().z, VehicleHarvester::kParkZ, 1e-3f);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(DockTest, DockingWithNoTreeAreaLeftReturnsTheLoaderAtOnce) {
    Build(true);
    Listen();
    // Every slot cut without the forest checking itself: it does not yet know it is finished.
    for (auto* area : {rig.front, rig.back}) area->CutAllTrees();
    ASSERT_FALSE(rig.forest->IsCompleted);
    ASSERT_EQ(rig.forest->GetTreeArea(false), nullptr);
    dock->inside = true;
    Step();
    EXPECT_FALSE(dock->used);
    EXPECT_EQ(Pawn(), loader);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].first, loader);
    Run(1.5f);
    EXPECT_TRUE(harvester->NotUsed());
    EXPECT_FALSE(harvester->IsMoving());
}

TEST_F(DockTest, AFinishedForestAndTheDayChangeSendThePlayerBack) {
    Build(true);
    Listen();
    DockAndDriveIn();
    rig.forest->OnFinished.Raise(2.0f);
    EXPECT_FALSE(dock->used);
    EXPECT_EQ(changes.back(), std::make_pair(static_cast<VehiclePawn*>(loader), 2.0f));
    EXPECT_TRUE(dock->processing);
    Run(1.0f);
    // The re-entry cooldown ends early when the forest is completed.
    rig.forest->IsCompleted = true;
    Step();
    EXPECT_FALSE(dock->processing);
    rig.forest->IsCompleted = false;

    DockAndDriveIn();
    ASSERT_TRUE(dock->used);
    dock->NextDayEvent();
    EXPECT_FALSE(dock->used);
    EXPECT_EQ(changes.back(), std::make_pair(static_cast<VehiclePawn*>(loader), 0.0f));
    EXPECT_TRUE(dock->processing);
}

TEST_F(DockTest, TheLoaderLeavingTheTriggerDoesNotStrandThePlayer) {
    Build(true);
    DockAndDriveIn();
    auto* body = loader->GetComponent<engine::Collider>();
    ASSERT_TRUE(body);
    dock->OnTriggerExit(body);
    EXPECT_TRUE(dock->used);
    dock->Cancel();
    EXPECT_FALSE(dock->used);
    EXPECT_EQ(Pawn(), loader);
}

TEST_F(DockTest, TheStandStillZoneRefusesAFinishedForestAndTheFirstTask) {
    Build(true);
    rig.forest->IsCompleted = true;
    dock->CheckInside();
    EXPECT_FALSE(dock->inside);
    rig.forest->IsCompleted = false;
    dock->CheckInside();
    EXPECT_TRUE(dock->inside);
    // While the latch of an overheat holds, standing still does not dock.
    dock->inside = true;
    harvester->used = true;
    Step();
    EXPECT_FALSE(dock->used);
}

}  // namespace
