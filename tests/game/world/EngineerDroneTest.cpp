// The engineer drone on Map_1: its decision step over the forest's logs and its own load, the
// hover and drop points, the pause before a lift, the unloading one log per 0.1 s onto the
// parking spot, and the carried log that vanished and the stack with no room.
#include "WorldFixture.h"
#include "engine/tween/Tween.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/MagnetStackPositionController.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/forest/TreeController.h"
#include "game/world/vehicles/EngineerDrone.h"

namespace {

// The map tests load Map_1, fell trees to get free logs, and call CheckWorkState by hand to make
// the drone take one decision. Which flight it chose is read from the id of the running tween: to
// the rest point, to a log or to the drop point. Flights and pauses then need simulated time to
// finish. The load is held in two places, the drone's `resources` list and the filled points of
// its stack, and the two have to stay in step.
struct EngineerDroneMap : WorldFixture {
    EngineerDroneController* owner = nullptr;
    EngineerDroneAI* drone = nullptr;
    TreeSystem::Forest* forest = nullptr;
    MagnetStackPositionController* spot = nullptr;

    void LoadMap() {
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Step();
        if (auto* tutorial = TutorialManager::Instance()) engine->DestroyImmediate(tutorial);
        Run(1.5f);
        forest = ForestManager::Instance()->CurrentForest();
        owner = EngineerDroneController::Instance();
        spot = MagnetStackPositionController::Instance();
        ASSERT_TRUE(forest && owner && spot);
        // Read after the 1.5 s run, because the drone starts only once the map has loaded.
        drone = owner->engineerDroneAI.Get();
        ASSERT_TRUE(drone) << "the drone starts once the map has loaded";
    }
    // Fells `n` trees of the first open area; their logs lie free 1.05 s later.
    void Fell(int n) {
        // The area is looked up again on each call. If it has fewer than `n` trees, only those are
        // felled, so tests check Logs() before relying on the number.
        TreeSystem::TreeArea* area = forest->GetTreeArea(false);
        ASSERT_TRUE(area);
        for (int i = 0; i < n && i < static_cast<int>(area->Trees.size()); ++i)
            area->Trees[i]->Enter(nullptr, 0, {}, true);
        Run(1.3f);
    }
    int Logs() const { return static_cast<int>(forest->LogsInForest().size()); }
    // Reads the count in the spot's data object, not the length of its `_resources` list.
    int Saved() const { return spot->_data->LogCount(); }
};

TEST_F(EngineerDroneMap, PermanentFromTheStartWithItsExtraCapacity) {
    LoadMap();
    EXPECT_TRUE(owner->IsDroneActive());
    EXPECT_TRUE(owner->isPermanent);
    EXPECT_EQ(owner->MaxLogCapacity(), 5 + EngineerDroneController::kExtraCapacity);
    // Each carried log takes a point on the stack, so a smaller stack would refuse logs before the
    // load limit is reached.
    EXPECT_GE(drone->stackController->Capacity(), owner->MaxLogCapacity()) << "room on the stack for a full load";
    EXPECT_FALSE(owner->remainingTimeText->gameObject()->activeSelf());
    EXPECT_EQ(drone->fans.size(), 4u);
}

TEST(EngineerDronePoints, HoverDropAndSpeed) {
    // The hover point keeps the log's x, takes its height from the second argument and lies 3
    // short in z: 20 - 3 = 17. The drop point lies 3 beyond its target instead.
    EXPECT_EQ(EngineerDroneAI::HoverPoint({10, 0, 20}, 4), engine::Vector3(10, 4, 17));
    EXPECT_EQ(EngineerDroneAI::DropPoint({0, 0, 0}, 4), engine::Vector3(0, 4, 3));
    // Positive settings pass through unchanged, while zero and negative ones are replaced by the
    // least speed.
    const std::pair<float, float> speeds[] = {{8, 8}, {3, 3}, {0, EngineerDroneAI::kLeastSpeed}, {-2, EngineerDroneAI::kLeastSpeed}};
    for (auto [remote, flown] : speeds) {
        ABParameters::DRONE_SPEED = remote;
        EXPECT_FLOAT_EQ(EngineerDroneAI::CollectSpeed(), flown) << remote;
    }
    // The setting is static and outlives this test, so it is put back for the tests that run
    // afterwards in the same process.
    ABParameters::ResetToBuiltIn();
}

TEST_F(EngineerDroneMap, NothingToDoRestsAtTheRestPoint) {
    LoadMap();
    ASSERT_EQ(Logs(), 0);
    // Six units off is far enough to need a flight; the second decision below, made within 0.1 of
    // the point, must start none.
    drone->transform()->SetPosition(owner->RestPoint()->position() + engine::Vector3(6, 0, 0));
    drone->CheckWorkState();
    EXPECT_TRUE(engine::Tween::IsTweeningId(EngineerDroneAI::kToRest));
    Run(1.5f);
    EXPECT_LT(glm::length(drone->transform()->position() - owner->RestPoint()->position()), 0.1f);
    drone->CheckWorkState();
    EXPECT_FALSE(engine::Tween::IsTweeningId(EngineerDroneAI::kToRest)) << "close enough: no flight";
}

TEST_F(EngineerDroneMap, LiftsAfterAPauseBesideTheLogThenUnloadsOneLogPerTenthOfASecond) {
    LoadMap();
    Fell(2);
    ASSERT_EQ(Logs(), 2);
    Resource* first = forest->LogsInForest().front().Get();
    // Worked out while the log still lies on the ground, since lifting it changes its position.
    const engine::Vector3 hover = EngineerDroneAI::HoverPoint(first->transform()->position(), owner->RestPoint()->position().y);
    drone->CheckWorkState();
    EXPECT_EQ(drone->targetLog.Get(), first);
    EXPECT_TRUE(engine::Tween::IsTweeningId(EngineerDroneAI::kToCollect));
    // Fly until it hovers there, then the 0.1 s pause before the lift.
    for (int i = 0; i < 600 && !drone->tryingToCollectLog; ++i) Step();
    // The wait is limited to 600 frames, so a flight that never arrives fails here instead of
    // hanging the test.
    ASSERT_TRUE(drone->tryingToCollectLog);
    EXPECT_LT(glm::length(drone->transform()->position() - hover), 0.05f);
    EXPECT_TRUE(drone->resources.empty());
    // The wait above ended on the frame the pause began, so 0.12 s covers the 0.1 s pause with a
    // small margin.
    Run(0.12f);
    ASSERT_EQ(drone->resources.size(), 1u);
    EXPECT_EQ(drone->resources.front().Get(), first);
    // The next log is fetched at once, without waiting for the repeating check.
    EXPECT_TRUE(engine::Tween::IsTweeningId(EngineerDroneAI::kToCollect) || drone->tryingToCollectLog);
    for (int i = 0; i < 600 && drone->resources.size() < 2; ++i) Step();
    ASSERT_EQ(drone->resources.size(), 2u);
    // A lifted log leaves the forest's list, which is why the next decision finds nothing to
    // fetch.
    EXPECT_EQ(Logs(), 0);
    Step();

    // Nothing more lies in the forest: it unloads at the parking spot.
    drone->CheckWorkState();
    EXPECT_TRUE(drone->tryingToDropLogs);
    EXPECT_TRUE(engine::Tween::IsTweeningId(EngineerDroneAI::kToDrop));
    for (int i = 0; i < 900 && drone->resources.size() == 2; ++i) Step();
    // The loop stops on the frame the first log leaves, so the next two runs are timed from there:
    // nothing at 0.05 s, the second log gone by 0.12 s.
    ASSERT_EQ(drone->resources.size(), 1u) << "one log off";
    EXPECT_EQ(Saved(), 1);
    EXPECT_TRUE(spot->_resources.back()->IAPBought());
    Run(0.05f);
    EXPECT_EQ(drone->resources.size(), 1u) << "not before the tenth of a second";
    Run(0.07f);
    EXPECT_TRUE(drone->resources.empty());
    EXPECT_EQ(Saved(), 2);
    EXPECT_EQ(drone->stackController->FilledPointCount(), 0);
    // The unloading flag stays up after the last log and is cleared by the following
    // tenth-of-a-second beat.
    Run(0.12f);
    EXPECT_FALSE(drone->tryingToDropLogs);
}

TEST_F(EngineerDroneMap, AFullDroneUnloadsBeforeFetchingMore) {
    LoadMap();
    Fell(1);
    ASSERT_EQ(Logs(), 1);
    // Fill the counted places as if it carried a full load.
    for (int i = 0; i < owner->MaxLogCapacity(); ++i) drone->stackController->points[static_cast<size_t>(i)]->Add(2);
    // `resources` is still empty, so the drone must judge itself full by the filled points. A free
    // log lies in the forest, so fetching would be the other choice.
    drone->CheckWorkState();
    EXPECT_TRUE(drone->tryingToDropLogs);
    EXPECT_FALSE(drone->tryingToCollectLog);
    EXPECT_EQ(drone->targetLog.Get(), nullptr);
}

TEST_F(EngineerDroneMap, ACarriedLogThatNoLongerExistsIsDroppedFromTheLoadAndFreesItsPlace) {
    LoadMap();
    Fell(2);
    Resource* a = forest->LogsInForest()[0].Get();
    Resource* b = forest->LogsInForest()[1].Get();
    // The logs are added directly, without flights, and in this order, so `b` is the newest and
    // the first that Drop comes to.
    drone->AddResource(a);
    drone->AddResource(b);
    ASSERT_EQ(drone->resources.size(), 2u);
    ASSERT_EQ(drone->stackController->FilledPointCount(), 2);
    // Destroying the log leaves its entry in the load and its point on the stack filled. Drop has
    // to clear both before it moves on to `a`, which takes the filled points from 2 to 0.
    engine->DestroyImmediate(b->gameObject());
    Resource* dropped = drone->Drop();
    EXPECT_EQ(dropped, a) << "the vanished one is skipped, the next one is dropped";
    EXPECT_TRUE(drone->resources.empty());
    EXPECT_EQ(drone->stackController->FilledPointCount(), 0) << "both logs' places are free";
    EXPECT_FALSE(a->IsCollected());
    EXPECT_EQ(Saved(), 0) << "Drop itself parks nothing";
}

TEST_F(EngineerDroneMap, AStackWithNoRoomCountsAsFullInsteadOfRetryingTheSameLog) {
    LoadMap();
    Fell(1);
    // With no points at all the lift must be refused. The drone is placed at the hover point next,
    // so the flight takes no time and the 0.12 s run covers the pause.
    drone->stackController->SetCapacity(0);
    drone->transform()->SetPosition(EngineerDroneAI::HoverPoint(forest->LogsInForest()[0]->transform()->position(),
                                                                owner->RestPoint()->position().y));
    drone->CheckWorkState();
    Run(0.12f);
    EXPECT_TRUE(drone->resources.empty());
    EXPECT_FALSE(drone->tryingToCollectLog) << "no retry loop every 0.1 s";
    // Either flight is accepted, as long as the drone leaves the log it could not take.
    EXPECT_TRUE(engine::Tween::IsTweeningId(EngineerDroneAI::kToRest) || engine::Tween::IsTweeningId(EngineerDroneAI::kToDrop));
    EXPECT_EQ(Logs(), 1) << "the log stays for the loader";
}

}  // namespace
