/*
 * Drops items from trees and follows them until they are collected, cleared away or reused from
 * the pool, then checks the spot where wood is parked. A pickup goes through fixed stages: it pops
 * out, becomes collectable, flies to whoever took it and takes effect on arrival, and the timed
 * runs between checks move it from one to the next. The parking tests save, restart and build the
 * spot again to see which pieces its record brings back.
 */
#include <gtest/gtest.h>

#include "ForestRig.h"
#include "engine/platform/Platform.h"
#include "game/world/forest/Item.h"
#include "game/world/forest/MagnetStackPositionController.h"
#include "game/world/vehicles/VehiclePowerUp.h"

using namespace TreeSystem;

struct PickupTest : WorldFixture {
    ForestRig rig;
    void SetUp() override {
        WorldFixture::SetUp();
        // A static value shared by all trees, which is why TearDown puts it back to 1; the next
        // test would otherwise fell trees at double power.
        TreeController::HarvesterPower = 2.0f;
        rig = ForestRig::Build(*this);
    }
    void TearDown() override {
        TreeController::HarvesterPower = 1.0f;
        WorldFixture::TearDown();
    }
    // Compares the whole name, so one power-up is not counted for another. The log is not cleared
    // by this fixture, and a caller has to compare with a count taken beforehand.
    static int Sent(const std::string& design) {
        int n = 0;
        for (auto& e : engine::Platform().localAnalytics()->events())
            n += e.kind == "design" && e.name == design;
        return n;
    }
    // Returns null if the tree spawned nothing, which the tests check before they go on.
    Item* Drop(TreeController* tree, const char* name) {
        tree->SpawnItem(name);
        return tree->item.Get();
    }
};

TEST_F(PickupTest, AGearFliesInByItselfAndMarksItsSlot) {
    TreeController* tree = rig.Tree(rig.front, 0);
    // Taken at the start, because the collected mark belongs to the slot's record and not to the
    // gear, which goes back to the pool.
    SpawnPoint* slot = tree->Slot();
    Item* gear = Drop(tree, "Gear");
    ASSERT_TRUE(gear);
    const int gears = Stats()->BladeCurrency();
    Run(1.0f);
    EXPECT_EQ(Stats()->BladeCurrency(), gears + 1);
    EXPECT_TRUE(slot->data->GearCollected());
    EXPECT_FALSE(gear->gameObject()->activeSelf());  // back in the pool
}

TEST_F(PickupTest, APowerUpIsTakenOnceAfterItLandedAndStartsItsPower) {
    const int sentBefore = Sent("PowerUp:BOOMERANG:1");
    TreeController* tree = rig.Tree(rig.front, 0);
    auto* power = engine::GameObject::Create("Harvester")->AddComponent<VehicleEngine::VehiclePowerUp>();
    Item* pickup = Drop(tree, "Boomerang");
    ASSERT_TRUE(pickup);
    engine::GameObject* harvester = engine::GameObject::Create("Collector");
    harvester->transform()->SetPosition(tree->transform()->position() + engine::Vector3(2, 1, 0));
    // The first attempt comes too early and must leave the pickup as it is, since the same pickup
    // is taken successfully after 0.6 seconds.
    EXPECT_FALSE(pickup->Collect(harvester->transform(), power, nullptr));  // still popping out
    Run(0.6f);
    EXPECT_TRUE(pickup->Collect(harvester->transform(), power, nullptr));
    // Already on its way: a second collector touching it must not get the power again.
    EXPECT_FALSE(pickup->Collect(harvester->transform(), power, nullptr));
    EXPECT_FALSE(power->Row(PowerType::Boomerang)->IsPower());  // starts on arrival, not when taken
    Run(1.5f);
    EXPECT_TRUE(power->Row(PowerType::Boomerang)->IsPower());
    EXPECT_FALSE(power->Row(PowerType::NoCooldown)->IsPower());
    EXPECT_FALSE(pickup->gameObject()->activeSelf());
    EXPECT_FALSE(tree->Slot()->data->GearCollected());  // only a gear marks the slot
    EXPECT_EQ(Sent("PowerUp:BOOMERANG:1"), sentBefore + 1);
}

TEST_F(PickupTest, AnUntakenPowerUpGoesWhenItsRowIsCleared) {
    Item* pickup = Drop(rig.Tree(rig.front, 0), "NoCooldown");
    ASSERT_TRUE(pickup);
    Run(0.6f);
    EXPECT_TRUE(pickup->gameObject()->activeSelf());
    // The pickup lies by the first tree, but it is felling all five of the row that removes it.
    for (int i = 0; i < 5; ++i) rig.Fell(*this, rig.Tree(rig.front, i));
    EXPECT_FALSE(pickup->gameObject()->activeSelf());
}

TEST_F(PickupTest, APickupRemovedWhileRisingComesBackFromThePoolFresh) {
    TreeController* tree = rig.Tree(rig.front, 0);
    Item* first = Drop(tree, "Boomerang");
    ASSERT_TRUE(first);
    Run(0.6f);
    engine::GameObject* collector = engine::GameObject::Create("Collector");
    ASSERT_TRUE(first->Collect(collector->transform(), nullptr, nullptr));
    // Cuts the flight short, leaving the pickup with a target and a collectable flag that must not
    // survive into its next use.
    first->DestroyEvent();  // the day changed while it rose
    Run(0.5f);
    Item* again = Drop(tree, "Boomerang");
    ASSERT_TRUE(again);
    // Both fields must be reset on reuse. A leftover target would send the new pickup flying off,
    // and a leftover flag would let it be taken before it has landed.
    EXPECT_FALSE(again->point);
    EXPECT_FALSE(again->collectable);
    Run(0.6f);
    EXPECT_TRUE(again->collectable);
    EXPECT_FALSE(again->point);  // waits to be taken, not flying off
}

struct ParkingSpotTest : WorldFixture {
    MagnetStackPositionController* Spot() {
        static int n = 0;
        engine::GameObject* go = Make("Test/Spot" + std::to_string(n++), R"({"name": "Spot",
          "components": [{"type": "MagnetStackPositionController", "stackController": "Stack", "hint": "Hint"}],
          "children": [{"name": "Stack", "components": [{"type": "StackController", "id": "Spot", "pointAmount": 4,
                          "maxWidth": 2, "maxHeight": 2, "pointSize": 2}]},
                       {"name": "Hint", "active": false}]})");
        Step();
        return go->GetComponent<MagnetStackPositionController>();
    }
};

TEST_F(ParkingSpotTest, TheDronesPiecesComeBackAfterAReloadGatheredOnesDoNot) {
    MagnetStackPositionController* spot = Spot();
    Resource* drone = Piece("Log");
    // Marks the piece as bought, which is what gets it into the saved count.
    drone->SetIAPBought(true);
    spot->AddResource(drone, true, 0.2f);
    spot->AddResource(drone, true, 0.2f);  // the same piece twice is parked once
    spot->AddResource(Piece("Log"), false, 0.2f);
    // Three calls park two pieces, and only the bought one is counted in the record. The gathered
    // log is therefore lost on a restart.
    EXPECT_EQ(spot->_resources.size(), 2u);
    EXPECT_EQ(spot->_data->LogCount(), 1);
    spot->SetHint(true);
    EXPECT_TRUE(spot->hint->activeSelf());  // a gathered piece is waiting
    DataManager::Instance()->SaveData();
    Restart();
    spot = Spot();
    ASSERT_EQ(spot->_resources.size(), 1u);
    spot->SetHint(true);
    EXPECT_FALSE(spot->hint->activeSelf());  // only saved pieces: no hint
    // The loader takes the saved piece: the count goes down with it.
    engine::GameObject* cab = engine::GameObject::Create("Cab");
    // Lets the restored piece settle before the loader takes it.
    Run(1.2f);
    ASSERT_TRUE(spot->_resources[0]->Collect(engine::Vector3(0), engine::Vector3(0), cab->transform(),
                                             VehicleType::Loader, false));
    EXPECT_TRUE(spot->_resources.empty());
    EXPECT_EQ(spot->_data->LogCount(), 0);
}

TEST_F(ParkingSpotTest, AFullSpotLeavesFurtherPiecesWhereTheyAre) {
    MagnetStackPositionController* spot = Spot();
    // Each log takes up a whole slot, so four of them fill the grid.
    for (int i = 0; i < 4; ++i) spot->AddResource(Piece("Log"), false, 0.1f);
    Resource* extra = Piece("Log", engine::Vector3(5, 0, 5));
    spot->AddResource(extra, false, 0.1f);
    EXPECT_EQ(spot->_resources.size(), 4u);
    EXPECT_NE(extra->transform()->parent(), spot->_stackController->transform());
}

TEST_F(ParkingSpotTest, ARebuildPlacesWhatTheGridHoldsAndTheRestLeavesTheRecord) {
    MagnetStackPositionController* spot = Spot();
    spot->_data->SetLogCount(100000);  // a tampered count
    spot->_data->SetPlankCount(3);
    DataManager::Instance()->SaveData();
    size_t parked = 0;
    // The first load cuts the count down to what fits, and the second shows that the corrected
    // count brings back exactly the same wood.
    for (int load = 0; load < 2; ++load) {
        Restart();
        spot = Spot();
        Run(1.2f);
        const size_t now = spot->_resources.size();
        if (load == 0) parked = now;
        EXPECT_EQ(now, parked) << "load " << load;  // the same wood at every load, no more
        // The record must match what was really placed. If the surplus stayed in it, the counts
        // would never agree with the spot.
        EXPECT_EQ(static_cast<size_t>(spot->_data->LogCount() + spot->_data->PlankCount()), now);
        // Nothing lies loose beside the spot while still counted.
        size_t loose = 0;
        // Looks through the whole scene, because a piece that found no slot would not be in the
        // spot's own list.
        for (Resource* r : engine->FindObjectsOfType<Resource>())
            if (r->transform()->parent() != spot->_stackController->transform()) ++loose;
        EXPECT_EQ(loose, 0u) << "load " << load;
        DataManager::Instance()->SaveData();
    }
    EXPECT_GT(parked, 0u);
    EXPECT_LE(parked, 4u * 2u);  // four slots of two
}

TEST_F(ParkingSpotTest, ParkedWoodBelongsToItsMap) {
    // Map 1 uses the plain id, and a later map adds its index to it, as in the "_2" below.
    EXPECT_EQ(MagnetStackPositionController::RecordId(1), MagnetStackPosition_Data::kId);
    // The map has to exist before the spot is built, since the spot chooses its record by the
    // map's index.
    Make("Test/Tasks2",
         R"({"name": "Tasks", "components": [{"type": "MapSystem.MapTransition", "mapIndex": 2}]})");
    MagnetStackPositionController* spot = Spot();
    EXPECT_EQ(spot->_data->Id, "MagnetStackPositionController_2");
}
