// Kill, complete, pause and queries by handle, target and id; callback order.
#include "TweenFixture.h"

using namespace engine;
using tweentest::TweenTest;

namespace {

// Drives single tweens through their whole life and checks what each control call does to the
// value, the callbacks and the returned count. Events supplies callbacks that append a name to a
// shared log, so a test steps the engine with Run, kills, completes or pauses by handle, target or
// id, and then compares the log with the expected order. The callbacks hold a pointer to their
// Events, so it has to outlive the tweens that use it. Positions are read at exact fractions of
// linear moves, which makes a stray frame show up as a wrong number.
struct Events {
    std::vector<std::string> log;
    std::function<void()> Add(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

}  // namespace

TEST_F(TweenTest, CallbacksRunInOrderAndAKillIsNotACompletion) {
    Transform* box = Make();
    Events ev;
    int updates = 0;
    Tween::MoveX(box, 1, 0.2f)
        .SetLoops(2)
        .OnStart(ev.Add("start"))
        .OnUpdate([&] { ++updates; })
        .OnStepComplete(ev.Add("loop"))
        .OnComplete(ev.Add("complete"))
        .OnKill(ev.Add("kill"));
    Run(0.5f);
    EXPECT_EQ(ev.log, (std::vector<std::string>{"start", "loop", "loop", "complete", "kill"}));
    // Run(0.5f) makes five frames of 0.1 s, but two loops of 0.2 s are over after the fourth, so
    // the fifth adds no update. The last loop reports its step before the completion, and the kill
    // comes last.
    EXPECT_EQ(updates, 4);

    ev.log.clear();
    Tweener t = Tween::MoveX(box, 2, 1).OnComplete(ev.Add("complete")).OnKill(ev.Add("kill"));
    Run(0.5f);
    t.Kill();
    EXPECT_EQ(ev.log, (std::vector<std::string>{"kill"}));
    EXPECT_FALSE(t.IsActive());
}

struct KillCase {
    // Doubles as a switch: the loop searches this text for "number" and "object" to choose the
    // tween's id, so rewording a case can make its kill miss.
    const char* name;
    // Returns how many tweens were hit. The handle calls give no count here, so those cases return
    // 1 themselves to fit the shared check.
    std::function<int()> kill;
    float expectedX;
    std::vector<std::string> expectedEvents;
};

TEST_F(TweenTest, KillByHandleTargetIdOrAllWithOrWithoutCompleting) {
    Transform* box = Make("Box");
    Object* owner = Make("Owner")->gameObject();
    Events ev;
    // Captured by reference in the cases below, so they act on the tween that the loop assigns
    // later, not on this empty handle.
    Tweener handle;
    const std::vector<KillCase> cases = {
        {"handle",
         [&] {
             handle.Kill();
             return 1;
         },
         5,
         {"kill"}},
        {"handle, completing",
         [&] {
             handle.Complete();
             return 1;
         },
         10,
         {"complete", "kill"}},
        {"target", [&] { return Tween::Kill(box); }, 5, {"kill"}},
        {"target, completing", [&] { return Tween::Complete(box); }, 10, {"complete", "kill"}},
        {"game object of the target", [&] { return Tween::Kill(box->gameObject()); }, 5, {"kill"}},
        {"string id", [&] { return Tween::KillId("Slide" + std::string("Box")); }, 5, {"kill"}},
        {"number id", [&] { return Tween::KillId(42); }, 5, {"kill"}},
        {"object id", [&] { return Tween::KillId(owner, true); }, 10, {"complete", "kill"}},
        {"all", [&] { return Tween::KillAll(); }, 5, {"kill"}},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the box at 5 or 10, and the move starts from where the box
        // stands, so half way would no longer be 5.
        box->SetPosition({0, 0, 0});
        ev.log.clear();
        TweenId id = std::string(c.name).find("number") != std::string::npos   ? TweenId(42)
                     : std::string(c.name).find("object") != std::string::npos ? TweenId(owner)
                                                                               : TweenId("SlideBox");
        handle = Tween::MoveX(box, 10, 1)
                     .SetEase(Ease::Linear)
                     .SetId(id)
                     .OnComplete(ev.Add("complete"))
                     .OnKill(ev.Add("kill"));
        Run(0.5f);
        EXPECT_EQ(c.kill(), 1);
        EXPECT_NEAR(box->position().x, c.expectedX, 1e-4f);
        EXPECT_EQ(ev.log, c.expectedEvents);
        EXPECT_FALSE(handle.IsActive());
        // Longer than the 0.5 s that was left, so a tween that survived would reach 10 or log a
        // second event.
        Run(1.0f);
        EXPECT_NEAR(box->position().x, c.expectedX, 1e-4f);  // nothing left running
        EXPECT_EQ(ev.log, c.expectedEvents);
    }
    EXPECT_EQ(Tween::Kill(box), 0);
    EXPECT_EQ(Tween::KillId("nothing"), 0);
}

TEST_F(TweenTest, KillingTheTargetsTweensInsideItsOwnCompletionLeavesNewOnesAlone) {
    // The fly-in landing: when the move ends, kill the counter's tweens and punch it.
    Transform* counter = Make("Counter");
    Transform* coin = Make("Coin");
    Tween::Scale(counter, 2, 5);  // a pulse still running on the counter
    int punches = 0;
    // SetTarget files the coin's move under the counter, so the Kill(counter) in its callback
    // matches the very tween that is completing, besides the 5 s pulse.
    Tween::Move(coin, {1, 0, 0}, 0.2f).SetTarget(counter).OnComplete([&] {
        Tween::Kill(counter);
        counter->SetLocalScale({1, 1, 1});
        Tween::PunchScale(counter, {0.2f, 0.2f, 0.2f}, 0.15f, 1, 1).OnComplete([&] { ++punches; });
    });
    Run(0.2f);
    // With the pulse and the move gone, the punch is what keeps the counter busy; false here would
    // mean the kill had also caught the tween started after it.
    EXPECT_TRUE(Tween::IsTweening(counter));
    Run(0.2f);
    EXPECT_EQ(punches, 1);
    EXPECT_EQ(counter->localScale(), Vector3(1, 1, 1));
    EXPECT_FALSE(Tween::IsTweening(counter));
}

TEST_F(TweenTest, PauseAndResumeByHandleTargetAndId) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    Tweener ta = Tween::MoveX(a, 10, 1).SetEase(Ease::Linear);
    Tween::MoveX(b, 10, 1).SetEase(Ease::Linear).SetId("B");
    Run(0.3f);
    EXPECT_EQ(Tween::Pause(a), 1);
    EXPECT_EQ(Tween::PauseId("B"), 1);
    Run(0.5f);
    EXPECT_NEAR(a->position().x, 3, 1e-4f);
    EXPECT_NEAR(b->position().x, 3, 1e-4f);
    EXPECT_TRUE(Tween::IsTweening(a));
    // The second argument asks for playing tweens, so a paused one counts as tweening without it
    // but not with it.
    EXPECT_FALSE(Tween::IsTweening(a, true));
    EXPECT_FALSE(ta.IsPlaying());
    ta.Play();
    EXPECT_EQ(Tween::PlayId("B"), 1);
    // 0.3 s were played before the pause, so 0.7 s finish the move exactly; the 0.5 s spent paused
    // must not count.
    Run(0.7f);
    EXPECT_NEAR(a->position().x, 10, 1e-4f);
    EXPECT_NEAR(b->position().x, 10, 1e-4f);
    EXPECT_FALSE(Tween::IsTweeningId("B"));

    Tween::MoveX(a, 0, 1);
    Tween::MoveX(b, 0, 1);
    EXPECT_EQ(Tween::PauseAll(), 2);
    Run(0.5f);
    EXPECT_NEAR(a->position().x, 10, 1e-4f);
    // A paused tween still goes with its object.
    Destroy(b->gameObject());
    // The count is taken after a frame, in which the tween of the destroyed object is dropped; the
    // paused one on a remains.
    engine.Step(0.1f);
    EXPECT_EQ(Tween::ActiveCount(), 1);
    EXPECT_EQ(Tween::PlayAll(), 1);
}

TEST_F(TweenTest, AHideInterruptedByAShowNeverReportsItsEnd) {
    // A screen hides over 0.3 s (canvas off at the end); opening it again meanwhile kills the
    // hide tweens of every element it animates, so the canvas stays on.
    Transform* panel = Make("Panel");
    panel->MakeRect();
    bool canvasOn = true;
    Tween::AnchorPos(panel, Vector3(0, -800, 0), 0.3f).OnComplete([&] { canvasOn = false; });
    Run(0.1f);
    // A plain kill leaves the completion callback unrun. Completing here instead would switch the
    // canvas off just as the panel reopens.
    Tween::Kill(panel);
    Tween::AnchorPos(panel, Vector3(0, 0, 0), 0.3f);
    Run(0.5f);
    EXPECT_TRUE(canvasOn);
    EXPECT_EQ(panel->rect().anchoredPosition, Vector3(0, 0, 0));
}

TEST_F(TweenTest, IdsOfEveryKindMatchOnlyThemselves) {
    Transform* box = Make();
    Object* owner = Make("Owner");
    Tween::MoveX(box, 1, 1).SetId("7");
    Tween::MoveY(box, 1, 1).SetId(7);
    Tween::MoveZ(box, 1, 1).SetId(owner);
    EXPECT_TRUE(Tween::IsTweeningId("7"));
    EXPECT_TRUE(Tween::IsTweeningId(7));
    EXPECT_TRUE(Tween::IsTweeningId(owner));
    EXPECT_FALSE(Tween::IsTweeningId("8"));
    // The text "7" and the number 7 are different ids, so exactly one tween goes and the other two
    // keep running.
    EXPECT_EQ(Tween::KillId(7), 1);
    EXPECT_TRUE(Tween::IsTweeningId("7"));
    EXPECT_TRUE(Tween::IsTweeningId(owner));
    EXPECT_FALSE(Tween::IsTweeningId(7));
}
