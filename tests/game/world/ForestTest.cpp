/*
 * Exercises the life of a forest: being chosen for the day, felling, clearing, saving and
 * reloading, going back to the pool, and the scenery shown for other days. Nearly all tests build
 * a ForestRig, act through Fell or the managers, and step time before checking. Reload tests keep
 * the order SaveData, Restart, Build, and compare the second rig with values taken from the first.
 * Event handlers capture local counters by reference, so these tests count how often something was
 * raised.
 */
#include <gtest/gtest.h>

#include <set>

#include "ForestRig.h"
#include "game/progression/days/DayManager.h"

using namespace TreeSystem;

// The two harvester settings are static and outlive a single test, so they are set again before
// each one.
struct ForestTest : WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        TreeController::HarvesterPower = 2.0f;
        TreeController::HarvesterIsFastCut = false;
    }
};

TEST_F(ForestTest, CurrentForestIsTheOneOfTheDaySlot) {
    ForestRig rig = ForestRig::Build(*this);
    EXPECT_EQ(rig.manager->CurrentForest(), rig.forest);
    EXPECT_TRUE(rig.forest->gameObject()->activeSelf());
    ASSERT_EQ(rig.front->Trees.size(), 5u);
    ASSERT_EQ(rig.back->Trees.size(), 3u);  // two regular slots and the special one
    // Special trees follow the regular ones in Trees, so with two regular slots the special one
    // has index 2.
    EXPECT_TRUE(rig.Tree(rig.back, 2)->IsSpecial());
    // Only the row in front of the harvester may be cut.
    EXPECT_TRUE(rig.Tree(rig.front, 0)->IsUsed());
    EXPECT_FALSE(rig.Tree(rig.back, 0)->IsUsed());
    // Order counts in both comparisons: "STree" comes last in its list, while "SLog" comes first
    // in its own.
    EXPECT_EQ(rig.forest->trees, (std::vector<std::string>{"Tree_1", "STree"}));
    EXPECT_EQ(rig.forest->logs, (std::vector<std::string>{"SLog", "Log_1"}));
}

TEST_F(ForestTest, ForestIsChosenBeforeOtherDayChangeListeners) {
    // The day manager has to exist before the rig is built, because the forest manager subscribes
    // to it on creation.
    Restart([] { engine::GameObject::Create("Days")->AddComponent<DaySystem::DayManager>(); });
    ForestRig rig = ForestRig::Build(*this);
    std::vector<std::string> order;
    // The handler is given the forest that was current before the change, here the only one in the
    // rig.
    rig.manager->OnForestChanged.Subscribe(rig.manager, [&](Forest* previous) {
        EXPECT_EQ(previous, rig.forest);
        order.push_back("forest");
    });
    // The manager subscribed on creation; a listener added at scene start comes after it.
    auto* days = DaySystem::DayManager::Instance();
    ASSERT_NE(days, nullptr);
    days->OnNextDay.Subscribe(rig.forest, [&] { order.push_back("later"); });
    // Raising the event directly tests just the order of its listeners. The forest manager must
    // react first, so that later listeners already find the new forest chosen.
    days->OnNextDay.Raise();
    EXPECT_EQ(order, (std::vector<std::string>{"forest", "later"}));
}

TEST_F(ForestTest, GearRollIsBoundedAndKeptAcrossAReload) {
    struct Case {
        int count, trueCount, expected;
    };
    // The number of true entries is capped by the list length: 3 slots with 5 wanted give 3. Zero
    // wanted gives none, and an empty list stays empty.
    for (Case c : {Case{5, 2, 2}, Case{3, 5, 3}, Case{4, 0, 0}, Case{0, 2, 0}}) {
        auto list = TreeArea::GenerateRandomBooleanList(c.count, c.trueCount);
        EXPECT_EQ(static_cast<int>(list.size()), c.count);
        EXPECT_EQ(static_cast<int>(std::count(list.begin(), list.end(), true)), c.expected);
    }
    ForestRig rig = ForestRig::Build(*this);
    // Copied by value, since it is compared after the Restart has replaced the scene it came from.
    const std::vector<bool> roll = rig.front->data->GearIndex();
    EXPECT_EQ(rig.front->GenerateCount(), 2);
    DataManager::Instance()->SaveData();
    Restart();
    ForestRig again = ForestRig::Build(*this);
    EXPECT_EQ(again.front->data->GearIndex(), roll);
    // A changed gear number rolls again.
    Restart();
    // The saved roll still holds 2 gears, so asking for 3 no longer fits it and a count of 3 shows
    // that a new roll was made.
    ForestRig three = ForestRig::Build(*this, 3);
    EXPECT_EQ(three.front->GenerateCount(), 3);
}

TEST_F(ForestTest, ClearingAnAreaAndTheForestRaisesTheirEventsOnce) {
    ForestRig rig = ForestRig::Build(*this);
    int cleared = 0, finished = 0;
    std::vector<float> next;
    rig.front->OnCleared.Subscribe(rig.front, [&] { ++cleared; });
    // The value passed is the zAxis of the area that comes next, which is 14 for the back area.
    rig.forest->OnAreaCleared.Subscribe(rig.forest, [&](float z) { next.push_back(z); });
    rig.forest->OnFinished.Subscribe(rig.forest, [&](float v) {
        EXPECT_EQ(v, 2.0f);
        ++finished;
    });
    // Looping by index relies on felled trees keeping their place in Trees.
    for (int i = 0; i < 5; ++i) rig.Fell(*this, rig.Tree(rig.front, i));
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(next, (std::vector<float>{14.0f}));
    EXPECT_EQ(rig.forest->NumberOfCuts(), 5);
    EXPECT_EQ(rig.forest->CuttedLogsInForestCount(), 5);
    // Fell uses the automation path, so the automatic count equals the total of 5.
    EXPECT_EQ(rig.forest->AutoCuttedLogsInForestCount(), 5);
    EXPECT_TRUE(rig.Tree(rig.back, 0)->IsUsed());  // the next row became cuttable
    EXPECT_EQ(finished, 0);
    // Three trees have to go here: two regular ones and the special one at index 2.
    for (int i = 0; i < 3; ++i) rig.Fell(*this, rig.Tree(rig.back, i));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(rig.forest->IsCompleted);
    EXPECT_EQ(next.size(), 1u);  // the last area raises no next depth
}

TEST_F(ForestTest, CutSlotsAndLyingLogsComeBackAfterAReload) {
    ForestRig rig = ForestRig::Build(*this);
    rig.Fell(*this, rig.Tree(rig.front, 1));
    // The slot is checked as completed after this wait and before saving, so the save is known to
    // hold the finished cut.
    Run(1.5f);
    EXPECT_TRUE(rig.front->SpawnPoints[1]->Completed());
    DataManager::Instance()->SaveData();
    Restart();
    ForestRig again = ForestRig::Build(*this);
    // The same index is used as before the reload, because a slot is found again by its place in
    // the area.
    TreeController* tree = again.Tree(again.front, 1);
    EXPECT_TRUE(tree->Completed);
    ASSERT_EQ(again.forest->LogsInForest().size(), 1u);
    Resource* log = again.forest->LogsInForest()[0].Get();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->IsReleased());  // collectable at once
    EXPECT_EQ(again.forest->NumberOfCuts(), 1);
}

TEST_F(ForestTest, AResetTreeLetsGoOfItsLogWhetherItLiesOrWasTaken) {
    ForestRig rig = ForestRig::Build(*this);
    TreeController* a = rig.Tree(rig.front, 0);
    TreeController* b = rig.Tree(rig.front, 1);
    rig.Fell(*this, a);
    rig.Fell(*this, b);
    Run(2.0f);  // both logs fell and were released
    // Both logs are fetched before the reset, since the trees let go of them there and could no
    // longer lead to them.
    Resource* lying = a->normalVisual->currentLog.Get();
    Resource* taken = b->normalVisual->currentLog.Get();
    ASSERT_TRUE(lying && taken);
    engine::GameObject* cab = engine::GameObject::Create("Cab");
    // Collecting moves this log to the cab, which is what separates it from the lying one when the
    // forest is reset.
    ASSERT_TRUE(taken->Collect(engine::Vector3(0, 1, 0), engine::Vector3(0), cab->transform(), VehicleType::Loader,
                               false));
    rig.forest->ResetForest();  // the day-slot wrap: the trees go back to the pool
    EXPECT_FALSE(lying->gameObject()->activeSelf()) << "an uncollected log goes back with its tree";
    EXPECT_TRUE(taken->gameObject()->activeSelf()) << "a collected log stays on the vehicle";
    // The reset leaves the forest without trees. CheckForest sets it up again, and the same 20
    // steps as in Build let the trees spawn.
    rig.forest->CheckForest();
    Step(20);  // the pooled trees come back on fresh slots
    ASSERT_EQ(rig.front->Trees.size(), 5u);
    // Clearing must come after the trees stand again: a log still tied to its old tree or slot
    // would now mark a fresh one as done.
    taken->Clear();  // the old log is used up at a machine later
    for (auto& slot : rig.front->SpawnPoints) {
        EXPECT_FALSE(slot->Completed());
        EXPECT_FALSE(slot->LogCompleted()) << "an old log's use marks no fresh slot";
    }
    for (auto& t : rig.front->Trees) EXPECT_FALSE(t->Completed);
}

TEST_F(ForestTest, ATreeBackFromThePoolReportsOnlyToItsNewForest) {
    ForestRig rig = ForestRig::Build(*this);
    // The forest of another day heard these trees while they stood in its clearing.
    int stale = 0;
    std::set<TreeController*> before;
    for (auto& t : rig.front->Trees) {
        before.insert(t.Get());
        // The manager outlives the reset, so this handler can only go away if the tree drops its
        // listeners when it is pooled.
        t->OnCompleted.Subscribe(rig.manager, [&](SpawnPoint*, bool, Resource*) { ++stale; });
    }
    rig.forest->ResetForest();  // the day-slot wrap: the trees go back to the pool
    rig.forest->CheckForest();
    Step(20);
    ASSERT_EQ(rig.front->Trees.size(), 5u);
    int reused = 0;
    for (auto& t : rig.front->Trees) reused += before.count(t.Get()) ? 1 : 0;
    // Without at least one reused tree, the zero expected for stale below would prove nothing.
    ASSERT_GT(reused, 0) << "the pool hands the same trees back";
    for (int i = 0; i < 5; ++i) rig.Fell(*this, rig.Tree(rig.front, i));
    EXPECT_EQ(stale, 0) << "a cut is credited to no forest of another day";
    // Exactly 5 also shows that the forest listens once to each reused tree; a doubled
    // subscription would count 10.
    EXPECT_EQ(rig.forest->NumberOfCuts(), 5);
}

TEST_F(ForestTest, ForestsOfOtherDaysPlaceTheirPreviewOrStumpsBesideThemselves) {
    // Day slot and day counter are 1 here.
    struct Case {
        int day, rootHiddenDay, forestVisibleDay;
        const char* placed;  // the scenery object beside the forest, or "" for none
    };
    // A forest of a later day shows its preview unless the day counter is still below
    // forestVisibleDay: 1 < 5 places nothing. One of an earlier day leaves stumps until the
    // counter reaches rootHiddenDay: 1 < 5 places them, 1 against 1 does not.
    const Case cases[] = {{2, 0, 0, "Preview"}, {2, 0, 5, ""}, {0, 5, 0, "Stumps"}, {0, 1, 0, ""}};
    // The first path ends in the name of the forest object, "FX". The two prefabs get different
    // root names, so that Find can tell which one was placed.
    engine::Resources::AddPrefab("Prefabs/Trees/COMMON/Combines/CombineFX",
                                 engine::Json::parse(R"({"name": "Preview"})"));
    engine::Resources::AddPrefab("Prefabs/Trees/COMMON/Combines/CombineForestRoot",
                                 engine::Json::parse(R"({"name": "Stumps"})"));
    int n = 0;
    for (const Case& c : cases) {
        // Starting afresh for each case keeps scenery placed by the previous one out of the
        // lookups below.
        Restart();
        engine::GameObject* root = Make("Test/Scenery" + std::to_string(n++), R"({"name": "Root",
          "components": [{"type": "ForestManager", "id": "FM"}], "children": [
            {"name": "FX", "components": [{"type": "TreeSystem.Forest", "id": "FX", "day": )" +
                                                     std::to_string(c.day) + R"(, "rootHiddenDay": )" +
                                                     std::to_string(c.rootHiddenDay) + R"(, "forestVisibleDay": )" +
                                                     std::to_string(c.forestVisibleDay) + R"(}]}]})");
        Step(2);
        Forest* forest = root->transform()->Find("FX")->gameObject()->GetComponent<Forest>();
        EXPECT_FALSE(forest->gameObject()->activeSelf()) << c.day;
        // The lookup starts at the root, so it finds scenery placed as a sibling of the forest. A
        // child of the inactive forest would not match.
        const bool preview = root->transform()->Find("Preview") != nullptr;
        const bool stumps = root->transform()->Find("Stumps") != nullptr;
        EXPECT_EQ(preview, std::string(c.placed) == "Preview") << c.day << " " << c.forestVisibleDay;
        EXPECT_EQ(stumps, std::string(c.placed) == "Stumps") << c.day << " " << c.rootHiddenDay;
    }
}

TEST_F(ForestTest, KeyFCutsTheWholeDaysForestWithoutCountingCuts) {
    ForestRig rig = ForestRig::Build(*this);
    // The key is held for one step and released for the next, so the press is seen once.
    engine->input().SetKey(engine::KeyCode::F, true);
    Step();
    engine->input().SetKey(engine::KeyCode::F, false);
    Step();
    for (TreeArea* area : {rig.front, rig.back})
        for (auto& slot : area->SpawnPoints) EXPECT_TRUE(slot->Completed());
    // Unlike Fell, which raises this count with each tree, the key completes the slots and leaves
    // it at zero.
    EXPECT_EQ(rig.forest->NumberOfCuts(), 0);
    // The logs lie released at once.
    Resource* log = rig.Tree(rig.front, 0)->normalVisual->currentLog.Get();
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->IsReleased());
}
