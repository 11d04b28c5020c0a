/*
 * Checks how the timer sweeps its list of delayed callbacks, and then two kinds of helper that
 * need no engine. Callbacks are queued with Add, and an engine Step that passes their delay runs
 * them and takes them off the list. Several tests change the list from inside a callback or before
 * it is due, which the sweep has to survive.
 */
#include <gtest/gtest.h>

#include "game/foundation/Extensions.h"
#include "game/foundation/GameManager.h"

using namespace engine;

namespace {
// The engine member is constructed before SetUp runs, so the static GameObject::Create has an
// engine to work with.
struct TimerTest : ::testing::Test {
    Engine engine;
    Timer* timer = nullptr;
    void SetUp() override {
        auto* g = GameObject::Create("GameManager");
        timer = g->AddComponent<Timer>();
        g->AddComponent<GameManager>();
    }
};
}  // namespace

TEST_F(TimerTest, DueEventsRunInTheOrderAddedAndNewZeroDelayOnesInTheSameSweep) {
    std::vector<std::string> log;
    timer->Add([&] { log.push_back("A"); }, 0.3f);
    timer->Add([&] {
        log.push_back("B");
        timer->Add([&] { log.push_back("D"); }, 0);
    }, 0.1f);
    timer->Add([&] { log.push_back("C"); }, 0.2f);
    engine.Step(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(timer->events().empty());
}

TEST_F(TimerTest, GameClockStandsStillAtTimeScaleZeroButTheRealClockDoesNot) {
    int scaled = 0, real = 0;
    Time::SetTimeScale(0);
    timer->Add([&] { ++scaled; }, 1.0f);
    timer->Add([&] { ++real; }, 1.0f, true);
    // Twelve steps make 1.2 s, clear of the 1.0 s delay, because sums of 0.1f aren't exact. The
    // argument true selects the real clock.
    for (int i = 0; i < 12; ++i) engine.Step(0.1f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    for (int i = 0; i < 12; ++i) engine.Step(0.1f);
    EXPECT_EQ(scaled, 1);
}

// Two events share the tag "t" and one Dismiss removes just the earlier. Event 3 was added without
// a tag and must outlast all three calls.
TEST_F(TimerTest, DismissByTagTakesOnlyTheFirstAndTheEmptyTagNothing) {
    std::vector<int> ran;
    timer->Add([&] { ran.push_back(1); }, 0.1f, false, "t");
    timer->Add([&] { ran.push_back(2); }, 0.1f, false, "t");
    timer->Add([&] { ran.push_back(3); }, 0.1f);
    timer->Dismiss("");
    timer->Dismiss("t");
    timer->Dismiss("none");
    engine.Step(0.2f);
    EXPECT_EQ(ran, (std::vector<int>{2, 3}));
}

// Event 2 removes the entry ahead of itself, which moves event 3 from index 2 to index 1. A sweep
// that simply went on to index 2 would skip it.
TEST_F(TimerTest, CallbackThatWithdrawsAnEarlierEventKeepsTheSweepGoing) {
    std::vector<int> ran;
    timer->Add([&] { ran.push_back(1); }, 5.0f, false, "later");
    timer->Add([&] {
        ran.push_back(2);
        timer->Dismiss("later");
    }, 0.1f);
    timer->Add([&] { ran.push_back(3); }, 0.1f);
    engine.Step(0.2f);
    EXPECT_EQ(ran, (std::vector<int>{2, 3}));
    EXPECT_TRUE(timer->events().empty());
}

TEST_F(TimerTest, CallbacksOfADestroyedOwnerDoNotRun) {
    auto* owner = GameObject::Create("Owner");
    int n = 0;
    // The owner ties the callback to an object; once that is destroyed, the event leaves the list
    // without running.
    timer->Add(owner, [&] { ++n; }, 0.1f);
    engine.Destroy(owner);
    engine.Step(0.2f);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(timer->events().empty());
}

// Numbers below 10000 stay as they are; above that one decimal is kept and a zero decimal dropped.
// Halves round up, so 2450000 (2.45) gives 2.5m. The unit is picked before rounding, which is why
// 999999 gives 1000k and not 1m.
TEST(ExtensionsTest, FormatNumber) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},          {9999, "9999"},         {-250, "-250"},   {10000, "10k"},  {12345, "12.3k"},
        {12350, "12.4k"},  {100000, "100k"},       {999999, "1000k"}, {1000000, "1m"}, {2500000, "2.5m"},
        {2450000, "2.5m"}, {2147483647, "2147.5m"},
    };
    for (auto& [n, text] : cases) EXPECT_EQ(Extensions::FormatNumber(n), text) << n;
}

TEST(ExtensionsTest, ProperCaseAndSorts) {
    EXPECT_EQ(Extensions::ConvertToProperCase("RARE"), "Rare");
    EXPECT_EQ(Extensions::ConvertToProperCase(""), "");
    std::vector<Vector3> pts{{0, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 0, 5}};
    // Four points go in and three come out: the first, {0, 1, 0}, is gone from the list, so
    // callers can't rely on its size staying the same.
    Extensions::Sorts(pts);
    EXPECT_EQ(pts, (std::vector<Vector3>{{0, 0, 0}, {1, 1, 0}, {0, 0, 5}}));
}
