// Loops: restart, yoyo and incremental, counted and endless.
#include "TweenFixture.h"

using namespace engine;
using tweentest::TweenTest;

namespace {

struct LoopCase {
    LoopType type;
    int loops;
    // x after each 0.25 s step of a 0 -> 10 move of 1 s, linear.
    std::vector<float> xs;
};

}  // namespace

TEST_F(TweenTest, LoopsRestartYoyoOrAddUp) {
    const std::vector<LoopCase> cases = {
        {LoopType::Restart, 2, {2.5f, 5, 7.5f, 0, 2.5f, 5, 7.5f, 10, 10}},
        {LoopType::Yoyo, 2, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 0}},
        {LoopType::Yoyo, 3, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 2.5f, 5, 7.5f, 10, 10}},
        {LoopType::Incremental, 3, {2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20, 22.5f, 25, 27.5f, 30, 30}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.type)) + " x" + std::to_string(c.loops));
        Transform* box = Make();
        int loopsDone = 0, completed = 0;
        Tween::LocalMoveX(box, 10, 1)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++loopsDone; })
            .OnComplete([&] { ++completed; });
        for (size_t i = 0; i < c.xs.size(); ++i) {
            engine.Step(0.25f);
            EXPECT_NEAR(box->localPosition().x, c.xs[i], 1e-4f) << "after step " << i + 1;
        }
        EXPECT_EQ(loopsDone, c.loops);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, YoyoEasesTheSameWayBackAndForth) {
    Transform* box = Make();
    Tween::LocalMoveX(box, 1, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Run(0.5f, 0.25f);
    EXPECT_NEAR(box->localPosition().x, 0.25f, 1e-4f);
    Run(1.0f, 0.25f);  // 0.5 s into the way back: the mirror of the way out
    EXPECT_NEAR(box->localPosition().x, 0.25f, 1e-4f);
}

TEST_F(TweenTest, EndlessIncrementalSpinKeepsTurningUntilKilled) {
    // The saw: +180 degrees about up every 0.1 s, on the fixed step, without end.
    Transform* saw = Make("Saw");
    Time::SetFixedDeltaTime(0.02f);
    Tween::LocalRotate(saw, {0, 180, 0}, 0.1f, RotateMode::FullTurns)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental)
        .SetUpdate(UpdateType::Fixed)
        .SetId("SawRunRotate_Blade");
    Run(0.25f, 0.05f);  // 12 fixed steps would be 0.24; 5 frames of 0.05 give 12 steps
    const float expected = std::fmod(180.0f * 0.24f / 0.1f, 360.0f);
    tweentest::ExpectAngle(saw->localEulerAngles().y, expected);
    EXPECT_EQ(Tween::KillId("SawRunRotate_Blade"), 1);
    const Quaternion stopped = saw->localRotation();
    Run(0.5f, 0.05f);
    EXPECT_EQ(saw->localRotation(), stopped);
}

TEST_F(TweenTest, EndlessYoyoCompletesAtTheEndOfItsCurrentLoopWhenAsked) {
    Transform* box = Make();
    Tweener pulse = Tween::ScaleY(box, 2, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Run(0.7f);  // on the way back down
    EXPECT_NEAR(box->localScale().y, 1.6f, 1e-4f);
    EXPECT_EQ(pulse.CompletedLoops(), 1);
    EXPECT_EQ(pulse.Duration(), -1.0f);
    pulse.Complete();
    EXPECT_NEAR(box->localScale().y, 1.0f, 1e-5f);
}
