// Machine forklifts: when a trip starts, newest-first loading, the drive's duration, unloading
// at the next machine with the books moved once, a missing or full target, and a restart.
#include "MillFixture.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/BuildingSlot.h"
#include "game/world/vehicles/ForkliftEnegyController.h"
#include "game/world/vehicles/VehicleForklift.h"

using MachineSystem::Machine;
using VehicleEngine::VehicleForklift;

namespace {
constexpr auto C = ResourceTier::COMMON;
constexpr auto R = ResourceTier::RARE;

struct ForkliftTransferTest : MillFixture {
    Machine* debarker = nullptr;
    Machine* canting = nullptr;
    VehicleForklift* fork = nullptr;
    std::vector<engine::GameObject*> points;

    engine::Transform* Point(engine::Vector3 at) {
        engine::GameObject* go = engine::GameObject::Create("RoutePoint");
        go->transform()->SetPosition(at);
        points.push_back(go);
        return go->transform();
    }
    // A debarker at the origin with its forklift, a canting machine; routes out along +x.
    void Build(bool withCanting = true) {
        debarker = Spawn<MachineSystem::DebarkerController>("Prefabs/Mill/Debarker");
        if (withCanting) canting = Spawn<MachineSystem::CantingController>("Prefabs/Mill/Canting");
        fork = Spawn<VehicleForklift>("Prefabs/Vehicles/Forklift");
        ASSERT_NE(debarker, nullptr);
        ASSERT_NE(fork, nullptr);
        fork->transform()->SetPosition({0, 0, 4});
        debarker->forklift = fork;
        debarker->path = {Point({0, 0, 4}), Point({4, 0, 4}), Point({8, 0, 4})};
        debarker->returnPath = {Point({8, 0, 4}), Point({4, 0, 4}), Point({0, 0, 4})};
        Step(2);
    }
    std::vector<Resource*> Outputs(const std::vector<ResourceTier>& tiers) {
        for (ResourceTier t : tiers) {
            debarker->AddOutputs(1, true, {0, 0, 0});
            Resource* p = debarker->resources.back().Get();
            p->tier = t;
            debarker->data->SetResources([&] {
                auto v = debarker->data->Resources();
                v.back() = t;
                return v;
            }());
        }
        std::vector<Resource*> out;
        for (auto& r : debarker->resources) out.push_back(r.Get());
        return out;
    }
    static VehicleEngine::ForkliftEnegyController* Energy(VehicleForklift* f) {
        return f->gameObject()->GetComponentInChildren<VehicleEngine::ForkliftEnegyController>();
    }
    // Steps until the trip has ended or the time is up.
    bool RunTrip(float limit) {
        for (int i = 0; i < static_cast<int>(limit / kDt); ++i) {
            Step();
            if (!fork->delivering && !debarker->loading) return true;
        }
        return false;
    }
};
}  // namespace

TEST_F(ForkliftTransferTest, StartsATripOnlyWhenTheMachineStateAsksForIt) {
    Build();
    struct Case {
        int outputs;
        bool producing, energy, delivering, loading;
        bool starts;
    };
    // Capacity 4 (the shipped forklift capacity).
    const Case cases[] = {
        {0, false, true, false, false, false},  // nothing to carry
        {1, false, true, false, false, true},   // an idle machine sends what waits
        {3, true, true, false, false, false},   // producing: waits for a full load
        {4, true, true, false, false, true},    // a full load goes while producing
        {4, false, false, false, false, false}, // empty battery
        {4, false, true, true, false, false},   // already on a trip
        {4, false, true, false, true, false},   // still loading
    };
    ASSERT_EQ(fork->CurrentCapacity, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.outputs << " outputs, producing " << c.producing << ", energy "
                                          << c.energy << ", delivering " << c.delivering << ", loading " << c.loading);
        debarker->resources.clear();
        for (int i = 0; i < c.outputs; ++i) debarker->resources.emplace_back(Piece("DEBARKED_LOG"));
        debarker->_spawning = c.producing;
        fork->SetHasEnergy(c.energy);
        fork->delivering = c.delivering;
        debarker->loading = c.loading;
        EXPECT_EQ(debarker->ShouldTransfer(), c.starts);
    }
    // A forklift whose pad is not bought (inactive) is no forklift.
    debarker->resources.emplace_back(Piece("DEBARKED_LOG"));
    debarker->_spawning = false;
    fork->SetHasEnergy(true);
    fork->delivering = false;
    debarker->loading = false;
    fork->gameObject()->SetActive(false);
    EXPECT_FALSE(debarker->ShouldTransfer());
}

TEST_F(ForkliftTransferTest, LoadsTheNewestOutputsFirstOneEveryTenthOfASecond) {
    Build();
    std::vector<Resource*> made = Outputs({C, C, R, C, R, C});
    Step();  // the trip starts
    ASSERT_TRUE(debarker->loading);
    ASSERT_TRUE(fork->delivering);
    std::vector<int> countByStep;
    for (int i = 0; i < 30 && debarker->loading; ++i) {
        Step();
        countByStep.push_back(static_cast<int>(fork->resources.size()));
    }
    ASSERT_FALSE(debarker->loading);
    ASSERT_EQ(fork->resources.size(), 4u);
    // Newest first: pieces 5, 4, 3, 2 of six; the two oldest stay on the machine.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(fork->resources[i].Get(), made[5 - i]) << i;
    EXPECT_EQ(debarker->ResourceCount(), 2);
    // The fourth piece is 0.3 s after the first: at 60 frames a second, frames 18 to 19 later.
    const auto first = std::find(countByStep.begin(), countByStep.end(), 1) - countByStep.begin();
    const auto fourth = std::find(countByStep.begin(), countByStep.end(), 4) - countByStep.begin();
    EXPECT_NEAR(static_cast<double>(fourth - first), 18.0, 1.0);
    // Picked up by a forklift: off the outputs, still on the saved list until delivered.
    EXPECT_EQ(debarker->data->Resources().size(), 6u);
}

TEST_F(ForkliftTransferTest, TheDriveTakesTheStraightDistanceOverTheSpeedNotTheCurveLength) {
    Build();
    // Out via a far detour: the curve is long, the chord from first to last point is 8.
    debarker->path = {Point({0, 0, 4}), Point({4, 0, 30}), Point({8, 0, 4})};
    Outputs({C});
    Step();
    while (debarker->loading) Step();
    ASSERT_TRUE(fork->Moving());
    const float expected = VehicleEngine::RouteDrive::kTurnTime + 8.0f / fork->CurrentSpeed;
    float t = 0;
    while (fork->Moving() && t < 20) {
        Step();
        t += kDt;
    }
    EXPECT_NEAR(t, expected, 0.1f);
    ExpectNear(fork->transform()->position(), {8, 0, 4}, 0.05f);
}

TEST_F(ForkliftTransferTest, UnloadsIntoTheNextMachineAndDrivesBackWithTheBooksMovedOnce) {
    Build();
    int completed = 0;
    fork->OnDeliveryCompleted.Subscribe(fork, [&] { ++completed; });
    Outputs({R, C, R});
    canting->_spawning = true;  // hold the work so the delivered inputs stay countable
    ASSERT_TRUE(RunTrip(30));
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(fork->IsEmpty());
    EXPECT_FALSE(fork->Moving());
    ExpectNear(fork->transform()->position(), {0, 0, 4}, 0.05f);
    // Off the debarker's saved outputs, onto the canting machine's saved inputs and count.
    EXPECT_TRUE(debarker->data->Resources().empty());
    EXPECT_EQ(canting->recipeCount, 3);
    EXPECT_EQ(canting->recipes.size(), 3u);
    std::vector<ResourceTier> in = canting->data->Recipes();
    std::sort(in.begin(), in.end());
    EXPECT_EQ(in, (std::vector<ResourceTier>{C, R, R}));
    // The register no longer lists them as loose wood.
    EXPECT_EQ(Register()->GetResourceCount(ResourceType::DEBARKED_LOG), 0);
    // Each piece is counted once: a restart shows three inputs at the canting machine, none
    // left at the debarker.
    DataManager::Instance()->SaveData();
    Reboot();
    Build();
    EXPECT_EQ(debarker->ResourceCount(), 0);
    EXPECT_EQ(canting->data->Recipes().size(), 3u);
}

TEST_F(ForkliftTransferTest, AMissingOrFullTargetSendsTheForkliftBackWithItsLoad) {
    struct Case {
        const char* name;
        std::function<void(ForkliftTransferTest&)> block, unblock;
    };
    const Case cases[] = {
        {"target inactive", [](ForkliftTransferTest& f) { f.canting->gameObject()->SetActive(false); },
         [](ForkliftTransferTest& f) { f.canting->gameObject()->SetActive(true); }},
        {"target input full",
         [](ForkliftTransferTest& f) {
             for (auto& p : f.canting->inputStack->points) p->Add(p->AmountRemaning());
         },
         [](ForkliftTransferTest& f) {
             for (auto& p : f.canting->inputStack->points) p->Clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reboot();
        Build();
        c.block(*this);
        Outputs({C, C});
        ASSERT_TRUE(RunTrip(30));
        // Back home with the load, the trip ended; nothing was lost from the books.
        EXPECT_EQ(fork->resources.size(), 2u);
        ExpectNear(fork->transform()->position(), {0, 0, 4}, 0.05f);
        EXPECT_EQ(debarker->data->Resources().size(), 2u);
        // With nothing to take it, no further trip starts; once it can, the load goes out.
        Run(2);
        EXPECT_FALSE(fork->delivering);
        c.unblock(*this);
        canting->_spawning = true;
        Step();
        EXPECT_TRUE(fork->delivering);
        ASSERT_TRUE(RunTrip(30));
        EXPECT_TRUE(fork->IsEmpty());
        EXPECT_EQ(canting->recipeCount, 2);
        EXPECT_TRUE(debarker->data->Resources().empty());
        // Once the target is known, new outputs wait while it cannot take them.
        c.block(*this);
        Outputs({C});
        Run(1);
        EXPECT_FALSE(fork->delivering);
        EXPECT_TRUE(fork->IsEmpty());
    }
}

TEST_F(ForkliftTransferTest, ARestartMidTripPutsTheLoadBackOnTheMachine) {
    Build();
    Outputs({C, R, C});
    Step();
    while (debarker->loading) Step();
    Run(0.5f);  // driving out
    ASSERT_TRUE(fork->Moving());
    DataManager::Instance()->SaveData();
    Reboot();
    Build();
    // All three are back in the books at the debarker (the new trip may already be loading).
    EXPECT_EQ(debarker->data->Resources().size(), 3u);
    EXPECT_EQ(debarker->ResourceCount() + static_cast<int>(fork->resources.size()), 3);
    ExpectNear(fork->transform()->position(), {0, 0, 4}, 0.05f);
    EXPECT_TRUE(canting->data->Recipes().empty());
}

TEST_F(ForkliftTransferTest, ACarriedPieceTakenByAnOrderLeavesTheForkAndTheBooksOnce) {
    Build();
    canting->gameObject()->SetActive(false);
    Outputs({C, R});
    Step();
    while (debarker->loading) Step();
    ASSERT_EQ(fork->resources.size(), 2u);
    Resource* taken = fork->resources.front().Get();
    ASSERT_EQ(taken->Tier(), R);  // newest first
    ASSERT_TRUE(taken->AddToOrder());
    taken->Clear();  // the order consumes it
    EXPECT_EQ(fork->resources.size(), 1u);
    EXPECT_EQ(debarker->data->Resources(), (std::vector<ResourceTier>{C}));
    StackController* stack = fork->stackController.Get();
    int units = 0;
    for (auto& p : stack->points) units += p->Count;
    EXPECT_EQ(units, 2);
}

TEST_F(ForkliftTransferTest, TheResawForkliftWakesWithItsPadAndDrivesBackByItself) {
    // The pad's purchase wakes the forklift child of the resaw and makes it the resaw's.
    Make("Test/ResawForkliftPad", R"({"name": "Pad", "components": [
        {"type": "UnlockSystem.UnlockController", "id": "Forklift-Resaw", "price": 10}]})");
    auto* resaw = Spawn<MachineSystem::ResawController>("Prefabs/Mill/Resaw");
    Step(2);
    auto* child = resaw->gameObject()->GetComponentInChildren<VehicleEngine::VehicleResawForklift>(true);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->gameObject()->activeSelf());
    EXPECT_FALSE(resaw->forklift);
    for (auto* pad : engine::Engine::Current().FindObjectsOfType<UnlockSystem::UnlockController>(true))
        if (pad->id == "Forklift-Resaw") pad->DebugUnlock();
    Step();
    EXPECT_TRUE(child->gameObject()->activeSelf());
    EXPECT_EQ(resaw->forklift.Get(), child);
    // Without a house under construction no trip starts, whatever waits.
    resaw->AddOutputs(3, true, {0, 0, 0});
    Run(1);
    EXPECT_FALSE(child->delivering);
    EXPECT_FALSE(resaw->loading);
    // Nothing to hand over: the house would send it back.
    EXPECT_FALSE(child->Drop(resaw->DropPoint(), nullptr));
    // Sent back from the site's end: drives the route reversed; a second call changes nothing.
    std::vector<engine::Transform*> route = {Point({0, 0, 0}), Point({3, 0, 2}), Point({6, 0, 0})};
    child->transform()->SetPosition({6, 0, 0});
    child->delivering = true;
    int done = 0;
    child->OnDeliveryCompleted.Subscribe(child, [&] { ++done; });
    child->Return(route);
    Run(0.5f);
    child->Return(std::vector<engine::Transform*>{Point({50, 0, 50}), Point({60, 0, 60})});
    Run(0.3f + 6.0f / child->CurrentSpeed + 0.5f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(child->delivering);
    EXPECT_FALSE(child->Moving());
    ExpectNear(child->transform()->position(), {0, 0, 0}, 0.05f);
}

TEST_F(ForkliftTransferTest, TheResawForkliftTakesPlanksToTheHouseAndTurnsBackWhenItIsGone) {
    Make("Test/ResawForkliftPad2", R"({"name": "Pad", "components": [
        {"type": "UnlockSystem.UnlockController", "id": "Forklift-Resaw", "price": 10}]})");
    auto* resaw = Spawn<MachineSystem::ResawController>("Prefabs/Mill/Resaw");
    Step(2);
    for (auto* pad : engine::Engine::Current().FindObjectsOfType<UnlockSystem::UnlockController>(true))
        if (pad->id == "Forklift-Resaw") pad->DebugUnlock();
    Step();
    auto* fork = dynamic_cast<VehicleEngine::VehicleResawForklift*>(resaw->forklift.Get());
    ASSERT_NE(fork, nullptr);
    Energy(fork)->SetCurrentEnergy(Config().ForkliftMaxEnergy);  // the tutorial is not in this scene
    fork->SetHasEnergy(true);
    const engine::Vector3 home = fork->transform()->position();
    // The construction site: a slot with its route and a house on it.
    engine::GameObject* site = engine::GameObject::Create("Site");
    auto* slot = site->AddComponent<BuildingSystem::BuildingSlot>();
    site->AddComponent<BuildingSystem::BuildingManager>()->slot = slot;
    slot->path = {Point(home), Point(home + engine::Vector3(3, 0, 2)), Point(home + engine::Vector3(6, 0, 0))};
    engine::GameObject* houseGo = engine::GameObject::Create("House");
    slot->Building = houseGo->AddComponent<BuildingSystem::Building>();
    resaw->AddOutputs(4, true, {0, 0, 0});
    Step();
    ASSERT_TRUE(resaw->loading);
    EXPECT_FALSE(fork->delivering);  // the resaw's forklift counts as on a trip once loaded
    int frames = 0;
    while (resaw->loading && frames < 60) {
        Step();
        ++frames;
    }
    // Four planks, 0.05 s apart: the last one 0.15 s after the first.
    EXPECT_EQ(fork->resources.size(), 4u);
    EXPECT_NEAR(frames, 12, 2);
    EXPECT_TRUE(fork->delivering);
    Run(0.3f + 6.0f / fork->CurrentSpeed + 0.3f);
    // At the site with a house: it waits for the house to take the planks.
    EXPECT_FALSE(fork->Moving());
    EXPECT_TRUE(fork->delivering);
    ExpectNear(fork->transform()->position(), home + engine::Vector3(6, 0, 0), 0.05f);
    int landed = 0;
    while (fork->DropResource(houseGo->transform(), [&](Resource* p) {
        ++landed;
        p->ReturnToPool();
    })) {
    }
    fork->Return(slot->path);
    Run(0.3f + 6.0f / fork->CurrentSpeed + 0.5f);
    EXPECT_EQ(landed, 4);
    EXPECT_FALSE(fork->delivering);
    ExpectNear(fork->transform()->position(), home, 0.05f);
    // The next trip: the house is finished while the forklift drives, so it turns back itself.
    resaw->AddOutputs(2, true, {0, 0, 0});
    Step();
    ASSERT_TRUE(resaw->loading);
    while (resaw->loading) Step();
    slot->Building = {};
    Run(2 * (0.3f + 6.0f / fork->CurrentSpeed) + 1.0f);
    EXPECT_FALSE(fork->delivering);
    ExpectNear(fork->transform()->position(), home, 0.05f);
    EXPECT_EQ(fork->resources.size(), 2u);  // brought back; no house, no further trip
    Run(1);
    EXPECT_FALSE(resaw->loading);
}
