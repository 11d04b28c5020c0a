/*
 * Fells trees of a small forest rig under simulated time and checks timing, pay, logs and pickups.
 * A cut starts with Enter, advances while Run passes time, and ends with either Exit or
 * completion. Completion shows on the tree, on its spawn point and through the callbacks. Cut
 * speed comes from static TreeController settings shared by all trees, so the fixture sets them
 * before it builds the rig.
 */
#include <gtest/gtest.h>

#include "ForestRig.h"
#include "game/world/forest/Item.h"

using namespace TreeSystem;

struct TreeTest : WorldFixture {
    ForestRig rig;
    void SetUp() override {
        WorldFixture::SetUp();
        TreeController::HarvesterPower = 2.0f;  // 0.5 s per normal tree
        TreeController::HarvesterIsFastCut = false;
        rig = ForestRig::Build(*this);
    }
    void TearDown() override {
        // HarvesterPower is static and would otherwise carry the value 2 into tests that run after
        // this fixture.
        TreeController::HarvesterPower = 1.0f;
        WorldFixture::TearDown();
    }
};

// The still phases must add nothing: 0.3 s of sawing plus 0.5 s of counted standstill would
// already pass the 0.5 s limit. Only 0.3 + 0.25 = 0.55 s of movement completes the cut.
TEST_F(TreeTest, CutTimerRunsOnlyWhileTheSawMovesSideways) {
    TreeController* tree = rig.Tree(rig.front, 0);
    EXPECT_FLOAT_EQ(tree->CutTimeRemaining(), 0.5f);
    tree->Enter(rig.blade, Config().CuttingTime, {}, false);
    rig.pawn->SetSpeed(0);
    Run(1.0f);
    EXPECT_FALSE(tree->Completed);
    EXPECT_FLOAT_EQ(tree->timer, 0.0f);
    rig.pawn->SetSpeed(1);
    Run(0.3f);
    EXPECT_TRUE(tree->shaking);
    rig.pawn->SetSpeed(0);  // held still: timer kept, shake stops
    Run(0.5f);
    EXPECT_FALSE(tree->shaking);
    EXPECT_FALSE(tree->Completed);
    rig.pawn->SetSpeed(1);
    Run(0.25f);
    EXPECT_TRUE(tree->Completed);
    EXPECT_TRUE(rig.front->SpawnPoints[0]->Completed());
}

// Neither stay reaches 0.5 s alone, so completion proves that the 0.3 s before Exit was still
// there when the 0.25 s began.
TEST_F(TreeTest, LeavingTheTrunkKeepsTheTimerAndEnteringAgainContinues) {
    TreeController* tree = rig.Tree(rig.front, 0);
    rig.pawn->SetSpeed(1);
    tree->Enter(rig.blade, 0, {}, false);
    Run(0.3f);
    tree->Exit();
    EXPECT_FALSE(tree->Completed);
    Run(0.5f);
    tree->Enter(rig.blade, 0, {}, false);
    Run(0.25f);
    EXPECT_TRUE(tree->Completed);
}

TEST_F(TreeTest, RowsBehindTheFrontAndSpecialTreesAreGuarded) {
    TreeController* behind = rig.Tree(rig.back, 0);
    rig.pawn->SetSpeed(1);
    behind->Enter(rig.blade, 0, {}, false);
    // Twice the normal cut time, so the tree stays up because it is guarded and not because the
    // cut was short.
    Run(1.0f);
    EXPECT_FALSE(behind->cutting);
    EXPECT_FALSE(behind->Completed);
    // A special tree takes the big-tree multiple of the cut time.
    TreeController* special = rig.Tree(rig.back, 2);
    EXPECT_FLOAT_EQ(special->CutTimeRemaining(), 0.5f * Config().BigTreePowerMultiplier);
}

// The side depends on the blade's x after Enter compared with its x at Enter. Travel of +2 gives
// -z, travel of -2 gives +z, and no travel falls back to +z.
TEST_F(TreeTest, FallSideFollowsTheSawTravel) {
    struct Case {
        float travel;
        engine::Vector3 side;
    };
    int i = 0;
    for (Case c : {Case{2, {0, 0, -1}}, Case{-2, {0, 0, 1}}, Case{0, {0, 0, 1}}}) {
        // Each case needs a fresh tree, as the one before is already felled.
        TreeController* tree = rig.Tree(rig.front, i);
        rig.blade->SetPosition(engine::Vector3(0, 0, 0));
        rig.pawn->SetSpeed(1);
        tree->Enter(rig.blade, 0, {}, false);
        rig.blade->SetPosition(engine::Vector3(c.travel, 0, 0));
        Run(0.6f);
        ASSERT_TRUE(tree->Completed) << i;
        EXPECT_EQ(rig.front->SpawnPoints[i]->CutDirection(), c.side) << i;
        ++i;
    }
}

TEST_F(TreeTest, FelledLogIsReleasedAfterItsFallAndCollectedOnce) {
    TreeController* tree = rig.Tree(rig.front, 0);
    Resource* felled = nullptr;
    bool called = false;
    tree->OnCompleted.Subscribe(tree, [&](SpawnPoint*, bool, Resource* log) { felled = log; });
    rig.pawn->SetSpeed(1);
    tree->Enter(rig.blade, 0, [&] { called = true; }, false);
    Run(0.55f);
    ASSERT_TRUE(tree->Completed);
    EXPECT_TRUE(called);
    ASSERT_NE(felled, nullptr);
    EXPECT_EQ(felled->Type(), ResourceType::LOG);
    EXPECT_FALSE(felled->IsReleased());
    // At 1.4 s in all the log is still held, and at 1.8 s it is free. With the cut done near 0.5
    // s, the fall may take roughly 0.9 to 1.3 s.
    Run(0.85f);
    EXPECT_FALSE(felled->IsReleased());
    Run(0.4f);
    EXPECT_TRUE(felled->IsReleased());
    EXPECT_EQ(rig.forest->CuttedLogsInForestCount(), 1);
    engine::GameObject* cab = engine::GameObject::Create("Cab");
    EXPECT_TRUE(felled->Collect(engine::Vector3(0, 1, 0), engine::Vector3(0), cab->transform(), VehicleType::Loader,
                                false));
    EXPECT_EQ(rig.forest->CuttedLogsInForestCount(), 0);
    EXPECT_TRUE(rig.forest->LogsInForest().empty());
    EXPECT_EQ(TreeController::Data->CutTreeCounter(), 1);
}

TEST_F(TreeTest, SpecialTreePaysWhileCutOnLeavingAndOnItsFall) {
    Stats()->data->SetLevel(7);
    TreeController* special = rig.Tree(rig.back, 2);
    special->Use();
    rig.pawn->SetSpeed(1);
    special->Enter(rig.blade, 0, {}, false);
    Run(0.35f);
    const int coins = Stats()->CurrentMoney();
    EXPECT_GT(coins, 0);
    EXPECT_EQ(coins % 7, 0);  // one coin worth the level every 0.1 s
    special->Exit();
    // Leaving pays a lump of 35, five times the level of 7, on top of the coins already earned.
    EXPECT_EQ(Stats()->CurrentMoney(), coins + 35);
    EXPECT_FALSE(special->Completed);  // leaving never fells a special tree
    const int before = Stats()->CurrentMoney();
    TreeController::HarvesterIsFastCut = true;  // 0.2 s with the mega blade
    special->Enter(rig.blade, 0, {}, false);
    Run(0.25f);
    TreeController::HarvesterIsFastCut = false;
    ASSERT_TRUE(special->Completed);
    // Taking off the final 5 must leave a multiple of 7. This holds however many coin ticks fit
    // into the run, so the test doesn't depend on the exact count.
    EXPECT_EQ((Stats()->CurrentMoney() - before - 5) % 7, 0);  // the last coin of 5 on the fall
}

TEST_F(TreeTest, SpecialTreeCutByAnAutoHarvesterPaysAtOnce) {
    Stats()->data->SetLevel(7);
    TreeController* special = rig.Tree(rig.back, 2);
    special->Use();
    // There is no blade here: the given 3 s is the cut time, so nothing is paid at 2.9 s and all 7
    // * 60 + 5 = 425 at 3.1 s.
    special->Enter(nullptr, 3.0f, {}, true);
    Run(2.9f);
    EXPECT_EQ(Stats()->CurrentMoney(), 0);  // no coins while it works
    Run(0.2f);
    ASSERT_TRUE(special->Completed);
    EXPECT_EQ(Stats()->CurrentMoney(), 7 * 60 + 5);
}

TEST_F(TreeTest, PickupDropsOnlyFromATreeWithoutItsMarker) {
    struct Case {
        bool marker;
        bool drops;
    };
    int i = 0;
    for (Case c : {Case{true, false}, Case{false, true}}) {
        TreeController* tree = rig.Tree(rig.front, i++);
        // Switched on again for each case, because a drop uses the permission up, as the last
        // check in the loop shows.
        rig.manager->SetPowerUpGenerating(true);
        tree->TargetActive(c.marker);
        rig.Fell(*this, tree);
        ASSERT_TRUE(tree->Completed);
        EXPECT_EQ(tree->item.Get() != nullptr, c.drops) << c.marker;
        EXPECT_EQ(rig.manager->PowerUpGenerating(), !c.drops) << c.marker;
        if (Item* pickup = tree->item.Get()) {
            EXPECT_TRUE(pickup->Type() == ItemType::BOOMERANG || pickup->Type() == ItemType::NOCOOLDOWN);
        }
    }
}
