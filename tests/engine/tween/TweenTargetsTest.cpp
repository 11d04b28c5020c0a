// What each kind of tween does to its target: jumps, punches, shakes, turns, UI rectangles,
// values through getters and setters, homing moves, relative and from-tweens.
#include "TweenFixture.h"

using namespace engine;
using tweentest::ExpectAngle;
using tweentest::ExpectNear;
using tweentest::TweenTest;

// Checks the values each kind of tween writes to its target, from transforms and UI rectangles to
// fields reached through getters and setters. A test puts an object in a known state, starts the
// tween, runs to a moment where the value can be worked out by hand, and compares; many do so
// again at the end. Linear easing is set wherever a midpoint is checked by plain proportion, and
// callbacks record extremes or every written value where a single sample would not do. End values
// are often compared exactly, so a finished tween must land on its goal rather than near it.
TEST_F(TweenTest, JumpHopsToItsTargetAtTheGivenHeight) {
    struct Case {
        int jumps;
        float peakAt, valleyAt;  // seconds into a 1 s jump
    };
    // Zero jumps is expected to behave as one, with the same peak at 0.5 s. Two jumps split the
    // second into hops of 0.5 s, so they peak at 0.25 s and touch down at 0.5 s; a valley of -1
    // skips that check.
    for (const Case& c : {Case{1, 0.5f, -1}, Case{0, 0.5f, -1}, Case{2, 0.25f, 0.5f}}) {
        SCOPED_TRACE(c.jumps);
        Transform* log = Make("Log");
        log->SetPosition({0, 1, 0});
        bool landed = false;
        Tween::Jump(log, {4, 1, 0}, 2.0f, c.jumps, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            landed = true;
        });
        Run(c.peakAt, 0.05f);
        // The height is measured from the starting level: 1 plus 2 gives 3.
        EXPECT_NEAR(log->position().y, 1 + 2.0f, 1e-4f);
        EXPECT_NEAR(log->position().x, 4 * c.peakAt, 1e-4f);
        if (c.valleyAt > 0) {
            Run(c.valleyAt - c.peakAt, 0.05f);
            EXPECT_NEAR(log->position().y, 1.0f, 1e-4f);
        }
        Run(1.0f, 0.05f);
        EXPECT_TRUE(landed);
        EXPECT_EQ(log->position(), Vector3(4, 1, 0));
    }
}

TEST_F(TweenTest, PunchSwingsOutAndBackAndEndsAtRest) {
    for (float elasticity : {1.0f, 0.0f}) {
        SCOPED_TRACE(elasticity);
        Transform* card = Make("Card");
        card->SetLocalScale({1, 1, 1});
        float highest = 1, lowest = 1;
        // Extremes are gathered in OnUpdate because the peaks fall between the points where the
        // test could stop and look. Frames of 0.01 s bring a sample within 0.002 of the full 1.2.
        Tween::PunchScale(card, {0.2f, 0.2f, 0.2f}, 0.5f, 2, elasticity).OnUpdate([&] {
            highest = std::max(highest, card->localScale().x);
            lowest = std::min(lowest, card->localScale().x);
        });
        Run(0.6f, 0.01f);
        EXPECT_NEAR(highest, 1.2f, 2e-3f);
        if (elasticity > 0)
            EXPECT_LT(lowest, 0.95f);  // swings back past rest
        else
            EXPECT_GE(lowest, 1.0f);  // only ever out along the punch
        EXPECT_EQ(card->localScale(), Vector3(1, 1, 1));
    }
    // Rotation punches turn about the given axes and come back too.
    Transform* root = Make("Root");
    Tween::PunchRotation(root, {0, 0, 5}, 0.5f, 8, 1);
    Run(0.05f, 0.01f);
    const float z = root->localEulerAngles().z;
    // A swing to the negative side may read as an angle just below 360, so it is folded: 357
    // counts as 3 degrees.
    EXPECT_GT(std::min(z, 360 - z), 1.0f);
    EXPECT_LE(std::min(z, 360 - z), 5.0f + 1e-3f);
    Run(0.5f, 0.01f);
    EXPECT_EQ(root->localRotation(), math::Identity());
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthAndEndsAtRest) {
    Transform* pivot = Make("Pivot");
    pivot->SetLocalPosition({0, 1, -1.2f});
    float furthest = 0;
    Tween::ShakePosition(pivot, 0.5f, Vector3(0.3f, 0, 0.3f), 20, 90).OnUpdate([&] {
        Vector3 d = pivot->localPosition() - Vector3(0, 1, -1.2f);
        EXPECT_NEAR(d.y, 0.0f, 1e-6f);  // no strength on y
        // Strength is a limit per axis, so the axes are compared one by one; the diagonal offset
        // could be as long as about 0.42 with both at 0.3.
        furthest = std::max(furthest, std::max(std::abs(d.x), std::abs(d.z)));
    });
    Run(0.6f, 0.01f);
    // Guards against a shake that never moves, which would pass the upper limit and the rest
    // check.
    EXPECT_GT(furthest, 0.05f);
    EXPECT_LE(furthest, 0.3f + 1e-5f);
    ExpectNear(pivot->localPosition(), {0, 1, -1.2f}, 1e-6f);
}

TEST_F(TweenTest, RotationsGoTheShortWayOrTurnFullCircles) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    a->SetEulerAngles({0, 350, 0});
    b->SetEulerAngles({0, 0, 0});
    // From 350 to 10 is 20 degrees the short way, so half the time gives 0 and three quarters
    // gives 5.
    Tween::Rotate(a, {0, 10, 0}, 1).SetEase(Ease::Linear);
    // FullTurns keeps the 720 degrees as two real turns: 360 at half time and 540, read as 180, at
    // three quarters.
    Tween::Rotate(b, {0, 720, 0}, 1, RotateMode::FullTurns).SetEase(Ease::Linear);
    Run(0.5f, 0.25f);
    ExpectAngle(a->eulerAngles().y, 0);  // through 0, not back round through 180
    ExpectAngle(b->eulerAngles().y, 0);  // one full turn done
    Run(0.25f, 0.25f);
    ExpectAngle(a->eulerAngles().y, 5);
    ExpectAngle(b->eulerAngles().y, 180);  // half way through the second turn
    Run(0.25f, 0.25f);
    ExpectAngle(a->eulerAngles().y, 10);
}

TEST_F(TweenTest, LookAtTurnsToFaceAPointAndLookAtYOnlyTurnsAboutUp) {
    Transform* free = Make("Free");
    Transform* flat = Make("Flat");
    const Vector3 target(10, 10, 0);
    Tween::LookAt(free, target, 0.3f);
    Tween::LookAtY(flat, target, 0.3f);
    Run(0.3f);
    // The target is up and to the side, so the free object tilts to (0.71, 0.71, 0) while the flat
    // one ignores the height and stays level.
    ExpectNear(free->forward(), glm::normalize(target), 1e-4f);
    ExpectNear(flat->forward(), {1, 0, 0}, 1e-4f);
}

TEST_F(TweenTest, UiRectangleTweensMoveAnchorsSizeAndPivot) {
    Transform* panel = Make("Panel");
    panel->MakeRect();
    panel->rect().anchoredPosition = {0, 0, 7};
    Tween::AnchorPos(panel, Vector2(100, -40), 1).SetEase(Ease::Linear);
    Tween::Size(panel, {650, 170}, 1).SetEase(Ease::Linear);
    Tween::Pivot(panel, {0, 1}, 1).SetEase(Ease::Linear);
    Run(0.5f);
    ExpectNear(panel->rect().anchoredPosition, {50, -20, 7}, 1e-3f);
    // Half way from the rectangle's starting width of 100 to 650; the pivot likewise goes from 0.5
    // to 1 and passes 0.75.
    EXPECT_NEAR(panel->rect().sizeDelta.x, 375, 1e-3f);
    EXPECT_NEAR(panel->rect().pivot.y, 0.75f, 1e-4f);
    Run(0.5f);
    EXPECT_EQ(panel->rect().anchoredPosition, Vector3(100, -40, 7));  // a 2D move keeps its depth
    EXPECT_EQ(panel->rect().sizeDelta, Vector2(650, 170));
    Tween::AnchorPosX(panel, 350, 1.5f).SetEase(Ease::Linear).SetLoops(-1);  // the glimmer sweep
    Run(1.5f);
    // Exactly one loop has passed. An endless restart loop shows its start value at that moment,
    // 100, and not the end value 350.
    EXPECT_NEAR(panel->rect().anchoredPosition.x, 100, 1e-3f);  // restarted
}

TEST_F(TweenTest, ValuesTweenThroughGettersAndSetters) {
    struct Widget : Component {
        float alpha = 1;
        int price = 0;
        Color tint = Color::White();
        Vector2 offset{0, 0};
    };
    auto* w = Make("Widget")->gameObject()->AddComponent<Widget>();
    std::vector<int> prices;
    Tween::Fade(
        w, [w] { return w->alpha; }, [w](float a) { w->alpha = a; }, 0, 0.2f)
        .SetEase(Ease::Linear);
    // Takes no owner, unlike the tweens around it, so SetTarget is what ties it to the widget for
    // kills and for destruction.
    Tween::ToInt([w] { return w->price; },
                 [&, w](int p) {
                     w->price = p;
                     prices.push_back(p);
                 },
                 3, 0.5f)
        .SetEase(Ease::Linear)
        .SetTarget(w);
    Tween::ColorTo(
        w, [w] { return w->tint; }, [w](Color c) { w->tint = c; }, Color(1, 0, 0, 0.5f), 0.2f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
    Tween::TextureOffset(
        w, [w] { return w->offset; }, [w](Vector2 o) { w->offset = o; }, {-1, 0}, 1)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    Run(0.1f);
    EXPECT_NEAR(w->alpha, 0.5f, 1e-5f);
    EXPECT_NEAR(w->tint.g, 0.5f, 1e-5f);
    Run(0.4f);
    EXPECT_EQ(w->alpha, 0.0f);
    // Over five frames the value runs 0.6, 1.2, 1.8, 2.4 and 3, rounded to the nearest whole
    // number. The setter is called each frame, even when the number repeats.
    EXPECT_EQ(prices, (std::vector<int>{1, 1, 2, 2, 3}));  // whole numbers only
    EXPECT_NEAR(w->tint.g, 0.5f, 1e-5f);                   // half way through its third swing
    Run(1.0f);
    EXPECT_NEAR(w->offset.x, -1.5f, 1e-4f);  // each loop carries on from the last
    EXPECT_EQ(Tween::Kill(w), 2);            // the endless ones; the others are done
    EXPECT_FALSE(Tween::IsTweening(w));

    // Owned value tweens die with their owner.
    Tween::Fade(
        w, [w] { return w->alpha; }, [w](float a) { w->alpha = a; }, 1, 1);
    // The lambdas hold a bare pointer to the widget, so the tween must stop calling them once its
    // owner is destroyed.
    Destroy(w->gameObject());
    Run(1.0f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, HomingMoveChasesAMovingTargetAtItsSpeed) {
    Transform* token = Make("Token");
    Transform* loader = Make("Loader");
    loader->SetPosition({10, 0, 0});
    bool arrived = false;
    // 25 is a speed in units per second and 0.025 the distance that counts as arrived: a frame of
    // 0.1 s covers 2.5 units.
    Tween::HomeIn(token, loader, 25, 0.025f).OnComplete([&] { arrived = true; });
    engine.Step(0.1f);
    ExpectNear(token->position(), {2.5f, 0, 0});
    loader->SetPosition({2.5f, 0, 10});  // drives off; the token turns after it
    engine.Step(0.1f);
    ExpectNear(token->position(), {2.5f, 0, 2.5f});
    // 7.5 units are left after the turn, which is three frames at 2.5 each.
    Run(0.3f);
    EXPECT_TRUE(arrived);
    // Closer than the arrival distance of 0.025, so the token is set onto the target at the end
    // instead of stopping just short.
    ExpectNear(token->position(), loader->position());

    // A target that goes away ends the flight as a kill, not an arrival.
    bool killed = false;
    arrived = false;
    Transform* gone = Make("Gone");
    gone->SetPosition({50, 0, 0});
    Tween::HomeIn(token, gone, 1, 0.01f).OnComplete([&] { arrived = true; }).OnKill([&] { killed = true; });
    engine.Step(0.1f);
    Destroy(gone->gameObject());
    engine.Step(0.1f);
    // Losing the destination does run OnKill, while a tween whose own target object is destroyed
    // ends without it.
    EXPECT_TRUE(killed);
    EXPECT_FALSE(arrived);
}

TEST_F(TweenTest, RelativeAndFromTweensWorkOffTheCurrentValue) {
    Transform* box = Make();
    box->SetPosition({1, 2, 3});
    Tween::MoveY(box, 4, 1).SetRelative().SetEase(Ease::Linear);
    Run(1.0f);
    ExpectNear(box->position(), {1, 6, 3});

    box->SetLocalScale({1, 1, 1});
    // From swaps the ends: the given 0 becomes the start and the present scale of 1 the goal,
    // already before the first frame.
    Tween::Scale(box, 0.0f, 1).From().SetEase(Ease::Linear);  // pops in from nothing
    EXPECT_EQ(box->localScale(), Vector3(0, 0, 0));           // applied at once
    Run(0.5f);
    ExpectNear(box->localScale(), {0.5f, 0.5f, 0.5f});
    Run(0.5f);
    EXPECT_EQ(box->localScale(), Vector3(1, 1, 1));

    // With true the given value is an offset from the current x of 1, so the move starts at 0 and
    // returns to 1.
    Tween::LocalMoveX(box, -1, 1).From(true).SetEase(Ease::Linear);  // from one unit to the left
    EXPECT_NEAR(box->localPosition().x, 0.0f, 1e-5f);
    Run(1.0f);
    EXPECT_NEAR(box->localPosition().x, 1.0f, 1e-5f);
}

TEST_F(TweenTest, CustomCurveEasesATween) {
    Transform* icon = Make("Icon");
    icon->MakeRect();
    icon->rect().sizeDelta = {0, 0};
    // The curve maps half the time to 0.9 of the way. With the size starting at 0, that reads
    // directly as 90 out of 100.
    Tween::Size(icon, {100, 100}, 1).SetEase(EaseCurve::Through({{0, 0}, {0.5f, 0.9f}, {1, 1}}));
    Run(0.5f);
    EXPECT_NEAR(icon->rect().sizeDelta.x, 90, 1e-3f);
    Run(0.5f);
    EXPECT_NEAR(icon->rect().sizeDelta.x, 100, 1e-4f);
}
