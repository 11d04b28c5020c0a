/*
 * Checks routines, which are coroutines resumed by Engine::Step, and delayed calls made with
 * Invoke. Runner logs after each wait, and the tests step the engine in slices of 0.1 s to see in
 * which frame each line appears. Scaled waits and delayed calls follow the time scale, real-time
 * waits don't. Deactivating the object ends its routines but keeps delayed calls, while destroying
 * it drops both.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
struct Runner : Component {
    std::vector<std::string> log;
    bool flag = false;
    // Passes through each kind of wait in turn, so the last log line tells which wait it is in.
    Routine Steps() {
        log.push_back("begin");
        co_await NextFrame{};
        log.push_back("frame" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(0.5);
        log.push_back("scaled");
        co_await WaitForSecondsRealtime(0.25);
        log.push_back("real");
        // The condition is polled through this, so the component has to outlive the wait.
        co_await WaitUntil([this] { return flag; });
        log.push_back("until");
        co_await Child();
        log.push_back("after-child");
        co_await WaitForEndOfFrame{};
        log.push_back("eof");
    }
    Routine Child() {
        log.push_back("child");
        co_await NextFrame{};
        log.push_back("child-end");
    }
    Routine RealOnly() {
        co_await WaitForSecondsRealtime(0.1);
        log.push_back("real-done");
    }
    Routine ScaledOnly() {
        co_await WaitForSeconds(0.1);
        log.push_back("scaled-done");
    }
    int ticks = 0;
    void Tick() { ++ticks; }
    // Makes Tick callable by its name; a name not listed here is only logged as unknown.
    static void Describe(TypeBuilder<Runner>& t) { t.Method("Tick", &Runner::Tick); }
};
}  // namespace

TEST(RoutineTest, WaitsResumeInOrder) {
    Engine engine;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    // Runs at once up to the first co_await, so "begin" is there before any step.
    r->StartRoutine(r->Steps());
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
    engine.Step(0.1f);
    EXPECT_EQ(r->log.back(), "frame1");
    // Five steps of 0.1 cover the scaled wait of 0.5.
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
    EXPECT_EQ(r->log.back(), "scaled");
    // 0.25 falls between two and three steps, so the third one ends the wait.
    for (int i = 0; i < 3; ++i) engine.Step(0.1f);
    EXPECT_EQ(r->log.back(), "real");
    // The flag is still false, so another frame changes nothing.
    engine.Step(0.1f);
    EXPECT_EQ(r->log.back(), "real");
    r->flag = true;
    engine.Step(0.1f);
    EXPECT_EQ(r->log.back(), "child");
    engine.Step(0.1f);
    // Child ends in the routine pass, the parent continues in the next one; EOF the same frame.
    engine.Step(0.1f);
    EXPECT_EQ(r->log.back(), "eof");
    // A finished routine is removed from its component.
    EXPECT_EQ(r->RoutineCount(), 0u);
}

TEST(RoutineTest, TimeScaleZeroStopsScaledWaitsAndDelayedCallsButNotRealOnes) {
    Engine engine;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    Time::SetTimeScale(0);
    r->StartRoutine(r->RealOnly());
    r->StartRoutine(r->ScaledOnly());
    r->Invoke("Tick", 0.05f);
    // Two seconds of real time, far beyond either 0.1 wait, yet only the real-time one ends.
    for (int i = 0; i < 20; ++i) engine.Step(0.1f);
    EXPECT_EQ(r->log, (std::vector<std::string>{"real-done"}));
    EXPECT_EQ(r->ticks, 0);
    Time::SetTimeScale(1);
    // Scaled time runs again, and two steps cover both the 0.1 wait and the 0.05 delay.
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(r->log.back(), "scaled-done");
    EXPECT_EQ(r->ticks, 1);
}

TEST(RoutineTest, DeactivationStopsRoutinesButNotDelayedCalls) {
    Engine engine;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    r->StartRoutine(r->ScaledOnly());
    r->InvokeRepeating("Tick", 0.1f, 0.1f);
    r->gameObject()->SetActive(false);
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
    EXPECT_TRUE(r->log.empty());
    // Due at 0.1 and every 0.1 after that: one tick for each of the five steps, though the object
    // is inactive.
    EXPECT_EQ(r->ticks, 5);
    EXPECT_TRUE(r->IsInvoking("Tick"));
    r->CancelInvoke("Tick");
    EXPECT_FALSE(r->IsInvoking());
    // Starting on an inactive object is refused.
    LogCapture log;
    // The refusal shows as an empty result as well as in the log.
    EXPECT_FALSE(r->StartRoutine(r->ScaledOnly()));
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST(RoutineTest, DelayedCallByNameRestartsAsOneCallAfterABurst) {
    Engine engine;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    // Each round replaces a 0.3 delay after only 0.1 has passed, so nothing fires during the
    // burst. Three more steps complete the last delay, giving one tick and not five.
    for (int i = 0; i < 5; ++i) {
        r->CancelInvoke("Tick");
        r->Invoke("Tick", 0.3f);
        engine.Step(0.1f);
    }
    EXPECT_EQ(r->ticks, 0);
    for (int i = 0; i < 3; ++i) engine.Step(0.1f);
    EXPECT_EQ(r->ticks, 1);
    // By member pointer, the same key as by name.
    r->Invoke(&Runner::Tick, 0.1f);
    EXPECT_TRUE(r->IsInvoking("Tick"));
    r->CancelInvoke(&Runner::Tick);
    EXPECT_FALSE(r->IsInvoking("Tick"));
}

TEST(RoutineTest, DestroyDropsDelayedCallsAndRoutines) {
    Engine engine;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    r->StartRoutine(r->ScaledOnly());
    int fired = 0;
    // Takes a function under a free name, so "x" needs no entry in Describe.
    r->Invoke("x", [&] { ++fired; }, 0.05f);
    // Outside a frame the object goes at once, before the 0.05 delay can run out.
    engine.Destroy(r->gameObject());
    for (int i = 0; i < 3; ++i) engine.Step(0.1f);
    EXPECT_EQ(fired, 0);
}

TEST(RoutineTest, UnknownMethodNameIsALoggedNoOp) {
    Engine engine;
    auto* r = GameObject::Create("R")->AddComponent<Runner>();
    LogCapture log;
    r->Invoke("Nope", 0.1f);
    EXPECT_TRUE(log.Contains("has no method 'Nope'"));
    EXPECT_FALSE(r->IsInvoking());
}
