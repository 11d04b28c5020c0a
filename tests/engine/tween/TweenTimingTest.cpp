// When tweens run: start frame, duration, delay, time scale, update timing, object lifetime.
#include "TweenFixture.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

using namespace engine;
using tweentest::ExpectNear;
using tweentest::TweenTest;

namespace {

// Starts a move from inside Update, and records where it stands in LateUpdate.
class Mover : public Component {
public:
    // Must be set before the first Step, because Update hands it straight to MoveX and LateUpdate
    // reads its position.
    Transform* moved = nullptr;
    // One sample per frame: index 0 belongs to the frame whose Update made the tween, index 1 to
    // the frame after it.
    std::vector<float> lateX;
    bool started = false;
    void Update() override {
        // Without this guard each frame would put another tween on the same x, and the second
        // sample would no longer show one tween's progress.
        if (started) return;
        started = true;
        Tween::MoveX(moved, 10, 1).SetEase(Ease::Linear);
    }
    void LateUpdate() override { lateX.push_back(moved->position().x); }
};

}  // namespace

TEST_F(TweenTest, MoveLandsExactlyOnItsTargetAfterItsDuration) {
    Transform* box = Make();
    int completed = 0;
    Tween::Move(box, {10, 0, 5}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    // Ten units in one second at a linear ease is one unit per 0.1 s step, so x equals i. Nine
    // steps end at 9, just short of completion.
    for (int i = 1; i <= 9; ++i) {
        engine.Step(0.1f);
        EXPECT_NEAR(box->position().x, static_cast<float>(i), 1e-4f);
    }
    EXPECT_EQ(completed, 0);
    engine.Step(0.1f);
    // Compared exactly, not with a tolerance: ten float steps of 0.1 need not add up to exactly 1,
    // so the last step has to write the target itself.
    EXPECT_EQ(box->position(), Vector3(10, 0, 5));
    EXPECT_EQ(completed, 1);
    // Runs well past the end to show that completion is reported once and not again on later
    // frames.
    Run(1.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsWithTheNextFrame) {
    Transform* box = Make();
    auto* mover = Make("Driver")->gameObject()->AddComponent<Mover>();
    mover->moved = box;
    engine.Step(0.1f);  // made in Update: this frame's time had already passed
    engine.Step(0.1f);
    // The tween exists by this LateUpdate but has been given no time. The second frame gives it
    // 0.1 s, a tenth of the way to 10, hence 1.
    EXPECT_NEAR(mover->lateX[0], 0.0f, 1e-5f);
    EXPECT_NEAR(mover->lateX[1], 1.0f, 1e-4f);
}

TEST_F(TweenTest, DelayHoldsTheStartValueUntilItRunsOut) {
    Transform* box = Make();
    box->SetPosition({1, 0, 0});
    bool started = false;
    Tween::MoveX(box, 3, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { started = true; });
    box->SetPosition({2, 0, 0});  // moved before the tween starts: it starts from here
    Run(0.4f);
    EXPECT_FALSE(started);
    EXPECT_NEAR(box->position().x, 2.0f, 1e-5f);
    // One second has now passed, less the 0.5 s delay, so the tween is halfway from 2 to 3. Had it
    // kept the position from its creation, it would stand at 2.0, halfway from 1 to 3.
    Run(0.6f);  // 0.5 s after the delay
    EXPECT_TRUE(started);
    EXPECT_NEAR(box->position().x, 2.5f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(box->position().x, 3.0f, 1e-5f);
}

TEST_F(TweenTest, TimeScaleZeroStopsScaledTweensButNotUnscaledOnes) {
    Transform* scaled = Make("Scaled");
    Transform* real = Make("Real");
    Tween::MoveX(scaled, 1, 1).SetEase(Ease::Linear);
    Tween::MoveX(real, 1, 1).SetEase(Ease::Linear).SetUnscaled();
    Time::SetTimeScale(0);
    Run(0.5f);
    // Exact, since a scale of 0 gives the scaled tween no time at all, while the unscaled one
    // covers the full 0.5 s.
    EXPECT_EQ(scaled->position().x, 0.0f);
    EXPECT_NEAR(real->position().x, 0.5f, 1e-4f);
    // From here 0.2 s of real time counts as 0.4 s for the scaled tween, which starts from 0. The
    // unscaled one adds a plain 0.2 to its 0.5.
    Time::SetTimeScale(2);
    Run(0.2f);
    EXPECT_NEAR(scaled->position().x, 0.4f, 1e-4f);
    EXPECT_NEAR(real->position().x, 0.7f, 1e-4f);
}

TEST_F(TweenTest, UpdateTimingPicksWhereInTheFrameATweenRuns) {
    struct Probe : Component {
        Transform *normal = nullptr, *late = nullptr;
        // No tween here produces -1, so a probe whose LateUpdate never ran would fail the checks.
        float normalSeen = -1, lateSeen = -1;
        // Samples both transforms between the normal and the late tween pass, which is the only
        // point in the frame where the two differ.
        void LateUpdate() override {
            normalSeen = normal->position().x;
            lateSeen = late->position().x;
        }
    };
    Transform* normal = Make("Normal");
    Transform* late = Make("Late");
    Transform* fixed = Make("Fixed");
    Transform* manual = Make("Manual");
    auto* probe = Make("Probe")->gameObject()->AddComponent<Probe>();
    probe->normal = normal;
    probe->late = late;
    Tween::MoveX(normal, 10, 1).SetEase(Ease::Linear);
    Tween::MoveX(late, 10, 1).SetEase(Ease::Linear).SetUpdate(UpdateType::Late);
    Tween::MoveX(fixed, 10, 1).SetEase(Ease::Linear).SetUpdate(UpdateType::Fixed);
    Tween::MoveX(manual, 10, 1).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);

    // With 0.02 s steps a 0.05 s frame holds two whole ones. The fixed tween therefore gets 0.04 s
    // and reaches 0.4, not 0.5.
    Time::SetFixedDeltaTime(0.02f);
    engine.Step(0.05f);                           // two fixed steps, 0.01 s left over
    EXPECT_NEAR(probe->normalSeen, 0.5f, 1e-4f);  // before LateUpdate
    EXPECT_NEAR(probe->lateSeen, 0.0f, 1e-6f);    // after it
    EXPECT_NEAR(late->position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(fixed->position().x, 0.4f, 1e-4f);  // by whole fixed steps
    // Frames do not move a manual tween. Only the ManualUpdate call below does, and its 0.25 s
    // gives 2.5.
    EXPECT_EQ(manual->position().x, 0.0f);
    Tween::ManualUpdate(0.25f);
    EXPECT_NEAR(manual->position().x, 2.5f, 1e-4f);
}

TEST_F(TweenTest, TweensRunOnInactiveObjectsAndDieSilentlyWithTheirObject) {
    Transform* box = Make();
    box->gameObject()->SetActive(false);
    int calls = 0;
    // Completion and kill share one counter, so a single check for 0 proves that neither callback
    // ran when the object was destroyed.
    Tweener t =
        Tween::MoveX(box, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    Run(0.5f);
    EXPECT_NEAR(box->position().x, 5.0f, 1e-4f);
    Destroy(box->gameObject());
    EXPECT_FALSE(t.IsActive());  // destroyed at once outside a frame
    Run(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    // Every call on the stale handle is a harmless no-op.
    t.SetEase(Ease::OutBack).OnComplete([&] { ++calls; }).Kill(true);
    // Kill(true) on the dead handle must not run the callback that was passed through that same
    // handle a moment before.
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, ADestroyDuringAFrameStopsTheTweenBeforeTheNextOne) {
    struct Killer : Component {
        void Update() override { Destroy(gameObject()); }
    };
    Transform* box = Make();
    Tweener t = Tween::MoveX(box, 10, 1).SetEase(Ease::Linear);
    engine.Step(0.1f);
    // Added only after the first frame, so the tween is already under way when its object is
    // destroyed from inside Update.
    box->gameObject()->AddComponent<Killer>();
    engine.Step(0.1f);  // still moves in this frame: the object lives until the frame's end
    // The handle goes dead with the object at the end of the frame. The active count is checked
    // one step later, after the sweep.
    EXPECT_FALSE(t.IsActive());
    engine.Step(0.1f);  // swept by the next pass
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, StaleHandlesNeverReachTheTweenThatReusesTheirSlot) {
    Transform* box = Make();
    // Lasts 0.1 s, so the 0.2 s run finishes it and frees its slot for the next tween.
    Tweener old = Tween::MoveX(box, 1, 0.1f);
    Run(0.2f);
    EXPECT_FALSE(old.IsActive());
    Tweener fresh = Tween::MoveX(box, 5, 1);
    // These calls on the finished handle must leave the new tween alone: a handle that knew only
    // its slot would kill or pause fresh.
    old.Kill();
    old.Pause();
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FALSE(old == fresh);
}

TEST_F(TweenTest, CapacityIsPreallocatedAndGrowsWithALogLine) {
    Tween::SetCapacity(3125, 312);
    TweenManager& m = Tween::Manager();
    EXPECT_EQ(m.tweenCapacity(), 3125);
    EXPECT_EQ(m.sequenceCapacity(), 312);

    LogCapture log;
    // Shrinks the pools so that a few tweens are enough to overflow them.
    Tween::SetCapacity(2, 1);
    Transform* box = Make();
    Tween::MoveX(box, 1, 1);
    Tween::MoveY(box, 1, 1);
    // Two tweens fill a capacity of 2 exactly, which is still allowed. The third one triggers the
    // growth and the log line.
    EXPECT_FALSE(log.Contains("capacity"));
    Tween::MoveZ(box, 1, 1);
    EXPECT_TRUE(log.Contains("3 tweens running, over the capacity of 2; capacity raised to 4"));
    Tween::Sequence();
    Tween::Sequence();
    EXPECT_TRUE(log.Contains("2 sequences running, over the capacity of 1; capacity raised to 2"));
    // Three moves and two empty sequences: sequences count as active tweens too.
    EXPECT_EQ(Tween::ActiveCount(), 5);
}

TEST_F(TweenTest, BadArgumentsAreLoggedAndIgnored) {
    LogCapture log;
    Tweener none = Tween::Move(nullptr, {1, 0, 0}, 1);
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(log.Contains("Tween::Move: no transform to animate"));
    // A refused call still returns a handle that can be chained, so callers need no check before
    // setting options on it.
    none.SetDelay(1).SetLoops(-1).Kill();

    Transform* box = Make();
    // The refused duration becomes 0 and the tween is still made, so it reaches 5 on the next
    // step.
    Tween::MoveX(box, 5, -1.0f).SetEase(Ease::Linear);
    EXPECT_TRUE(log.Contains("Tween::MoveX: duration -1 refused; using 0"));
    engine.Step(0.1f);
    EXPECT_EQ(box->position().x, 5.0f);  // a zero-length tween jumps to its end

    // A loop of zero length could repeat without end inside a single step, so the loop count is
    // dropped and the tween plays once.
    Tween::MoveY(box, 5, 0).SetLoops(-1);
    engine.Step(0.1f);
    EXPECT_TRUE(log.Contains("endless loops need a duration above 0; played once"));
    EXPECT_FALSE(Tween::ToFloat(
                     nullptr, [](float) {}, 1, 1)
                     .IsActive());
    EXPECT_FALSE(Tween::HomeIn(box, nullptr, 5, 0.1f).IsActive());
}
