/*
 * Checks the easing curves, user-made curves with keys, and how both are read from JSON. A table
 * holds the expected output of each listed curve at a quarter, half and three quarters of the way,
 * and one test runs through it. The remaining tests cover the optional shape arguments, evaluation
 * between and beyond keys, and the name lookup. None of this needs an engine, so plain tests
 * without a fixture are enough.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenTypes.h"

using namespace engine;

namespace {

// Expected outputs at t = 0.25, 0.5 and 0.75. An Out curve mirrors its In curve, Out(t) = 1 - In(1
// - t), which helps when checking a row: OutCubic at 0.25 is 1 - 0.421875 = 0.578125.
struct EaseCase {
    Ease ease;
    float quarter, half, threeQuarters;
};

// Reference values of the standard curves (overshoot 1.70158, elastic amplitude 1, periods 0.3
// and 0.45 for in-out).
const EaseCase kCases[] = {
    {Ease::Linear, 0.25f, 0.5f, 0.75f},
    {Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},
    {Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
    {Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
    {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
    {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
    {Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
    {Ease::InCubic, 0.015625f, 0.125f, 0.421875f},
    {Ease::OutCubic, 0.578125f, 0.875f, 0.984375f},
    {Ease::InOutCubic, 0.0625f, 0.5f, 0.9375f},
    {Ease::InQuart, 0.00390625f, 0.0625f, 0.31640625f},
    {Ease::OutQuart, 0.68359375f, 0.9375f, 0.99609375f},
    {Ease::InOutQuart, 0.03125f, 0.5f, 0.96875f},
    {Ease::InQuint, 0.0009765625f, 0.03125f, 0.2373046875f},
    {Ease::OutQuint, 0.7626953125f, 0.96875f, 0.9990234375f},
    {Ease::InOutQuint, 0.015625f, 0.5f, 0.984375f},
    {Ease::InExpo, 0.0055243f, 0.03125f, 0.1767767f},
    {Ease::OutExpo, 0.8232233f, 0.96875f, 0.9944757f},
    {Ease::InOutExpo, 0.015625f, 0.5f, 0.984375f},
    {Ease::InCirc, 0.0317542f, 0.1339746f, 0.3385622f},
    {Ease::OutCirc, 0.6614378f, 0.8660254f, 0.9682458f},
    {Ease::InOutCirc, 0.0669873f, 0.5f, 0.9330127f},
    {Ease::InBack, -0.0641366f, -0.0876975f, 0.1825903f},
    {Ease::OutBack, 0.8174097f, 1.0876975f, 1.0641366f},
    {Ease::InOutBack, -0.0996818f, 0.5f, 1.0996818f},
    {Ease::InElastic, -0.0055243f, -0.015625f, 0.0883883f},
    {Ease::OutElastic, 0.9116117f, 1.015625f, 1.0055243f},
    {Ease::InOutElastic, 0.0119694f, 0.5f, 0.9880306f},
    {Ease::InBounce, 0.0273438f, 0.234375f, 0.5273438f},
    {Ease::OutBounce, 0.4726562f, 0.765625f, 0.9726562f},
    {Ease::InOutBounce, 0.1171875f, 0.5f, 0.8828125f},
};

}  // namespace

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndPassesItsKeyPoints) {
    for (const EaseCase& c : kCases) {
        // Names the curve in every failure message, since all rows share the same checks.
        SCOPED_TRACE(EnumName(c.ease));
        // The ends must be exact even where the formula is not: 2^(10(t - 1)), the usual
        // exponential curve, gives about 0.00098 at t = 0, well outside this tolerance.
        EXPECT_NEAR(ease::Evaluate(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(ease::Evaluate(c.ease, 1.0f), 1.0f, 1e-6f);
        // The tolerance is wider than at the ends because many table values are rounded to seven
        // decimals.
        EXPECT_NEAR(ease::Evaluate(c.ease, 0.25f), c.quarter, 1e-5f);
        EXPECT_NEAR(ease::Evaluate(c.ease, 0.5f), c.half, 1e-5f);
        EXPECT_NEAR(ease::Evaluate(c.ease, 0.75f), c.threeQuarters, 1e-5f);
        // Outside [0, 1] the curve holds its ends.
        EXPECT_NEAR(ease::Evaluate(c.ease, -1.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(ease::Evaluate(c.ease, 2.0f), 1.0f, 1e-6f);
    }
}

TEST(Ease, BackOvershootAndElasticShapeCanBeTuned) {
    EXPECT_NEAR(ease::Evaluate(Ease::OutBack, 0.5f, 0.0f), 0.875f, 1e-5f);  // no overshoot: a cubic
    // At the halfway point OutBack is 1 + 0.25 * (0.5 * s - 0.5) for overshoot s. With s = 3 that
    // is 1.25, against about 1.0877 for the default 1.70158.
    EXPECT_GT(ease::Evaluate(Ease::OutBack, 0.5f, 3.0f), ease::Evaluate(Ease::OutBack, 0.5f));
    // A larger amplitude swings further past the end.
    EXPECT_GT(std::abs(ease::Evaluate(Ease::OutElastic, 0.1f, 2.0f, 0.3f) - 1.0f),
              std::abs(ease::Evaluate(Ease::OutElastic, 0.1f) - 1.0f));
}

TEST(Ease, CustomCurvesFollowTheirKeysAndHoldTheirEnds) {
    EaseCurve linear = EaseCurve::Linear();
    EXPECT_NEAR(linear.Evaluate(0.3f), 0.3f, 1e-6f);

    EaseCurve hump = EaseCurve::Through({{0.0f, 0.0f}, {0.5f, 1.2f}, {1.0f, 1.0f}});
    EXPECT_NEAR(hump.Evaluate(0.5f), 1.2f, 1e-6f);  // passes through its keys
    EXPECT_NEAR(hump.Evaluate(1.0f), 1.0f, 1e-6f);
    // The curve heads for 1.2 at the middle, so on the way it lies above the straight line from 0
    // to 1.
    EXPECT_GT(hump.Evaluate(0.25f), 0.25f);

    EaseCurve step;
    step.keys = {{0.8f, 1.0f, 0, 0}, {0.2f, 0.0f, 0, 0}};  // out of order on purpose
    // The keys were assigned directly, so they have to be put in time order before evaluation.
    step.Sort();
    // Time 0 lies before the first key at 0.2, so that key's value is held; likewise 1.0 lies past
    // the last key at 0.8.
    EXPECT_FLOAT_EQ(step.Evaluate(0.0f), 0.0f);
    // Time 0.5 is halfway between the keys, as (0.5 - 0.2) / 0.6 = 0.5, and with flat tangents 3 *
    // 0.25 - 2 * 0.125 = 0.5.
    EXPECT_FLOAT_EQ(step.Evaluate(0.5f), 0.5f);  // flat Hermite keys: symmetric S
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 1.0f);

    EXPECT_FLOAT_EQ(EaseCurve{}.Evaluate(0.4f), 0.4f);  // no keys: straight line
}

TEST(Ease, ContentNamesTheOptionsAndDrawsCurves) {
    LoadContext ctx;
    Ease e = Ease::Linear;
    ASSERT_TRUE(FieldCodec<Ease>::Read(e, Json("OutBack"), ctx));
    EXPECT_EQ(e, Ease::OutBack);
    // An unknown name makes the read return false rather than fall back to some curve. The later
    // reads use a separate context, so the error text they print is their own.
    EXPECT_FALSE(FieldCodec<Ease>::Read(e, Json("Wobbly"), ctx));

    LoadContext ok;
    // Both start at values other than the expected ones, so a read that changed nothing would be
    // noticed.
    LoopType loop = LoopType::Restart;
    UpdateType timing = UpdateType::Normal;
    ASSERT_TRUE(FieldCodec<LoopType>::Read(loop, Json("Yoyo"), ok));
    ASSERT_TRUE(FieldCodec<UpdateType>::Read(timing, Json("Late"), ok));
    EXPECT_EQ(loop, LoopType::Yoyo);
    EXPECT_EQ(timing, UpdateType::Late);

    EaseCurve curve;
    const Json j = Json::parse(R"({"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2},
                                            {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}]})");
    ASSERT_TRUE(FieldCodec<EaseCurve>::Read(curve, j, ok)) << ok.error;
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_FLOAT_EQ(curve.keys[0].outTangent, 2.0f);
    // With a start slope of 2 and a flat end, the Hermite form gives 2 * 0.140625 + 0.15625 =
    // 0.4375 here, well above the straight line's 0.25. Losing the tangent would leave just
    // 0.15625.
    EXPECT_GT(curve.Evaluate(0.25f), 0.25f);  // steep start
}
