/*
 * Maps a progress t to an eased value, either by a formula chosen from the Ease enum or by a curve
 * of keys. The formulas are inline and keep no state: Evaluate clamps t, fills in usual values for
 * parameters given as NaN, then switches on the ease. Custom curves are separate data, evaluated
 * by EaseCurve with Hermite segments. Both types of curve data are reflected, so keys can be
 * stored as fields.
 */
#pragma once
// Ease curves: the standard set (each in, out and in-out) and custom curves from keyframes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Reflection.h"

namespace engine {

// An In ease puts its shaping at the start, an Out ease at the end and an InOut ease at both. Back
// and Elastic eases can leave the range 0 to 1 on the way.
enum class Ease : unsigned char {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Custom,  // set through SetEase(EaseCurve)
};

namespace ease {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticAmplitude = 1.0f;
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPeriodInOut = 0.45f;

// NaN stands for "not given", which leaves 0 usable as a real parameter. It must be tested with
// isnan, because NaN compares unequal even to itself.
constexpr float kUsual = std::numeric_limits<float>::quiet_NaN();

// t in [0, 1] (values outside are clamped). `param1` is the overshoot of the back eases and the
// amplitude of the elastic ones, `param2` the elastic period; NaN picks the usual value.
float Evaluate(Ease e, float t, float param1 = kUsual, float param2 = kUsual);

namespace curves {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

inline float OutBounce(float t) {
    // Four parabolas share the steepness n; each branch shifts t so that its own parabola's lowest
    // point is at zero. The first piece ends at n / (d * d) = 1, and the later ones dip to 0.75,
    // 0.9375 and 0.984375. For t = 0.5 the second branch gives about 0.766.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic phase shift: with an amplitude below 1 the curve would not reach its end value.
inline void ElasticShape(float& a, float p, float& s) {
    // Written as a negated test so that a NaN amplitude also becomes 1. asin needs 1 / a to be no
    // more than 1.
    if (!(a >= 1.0f)) {
        a = 1.0f;
        s = p / 4.0f;
    } else {
        // Picks the shift where a * sin(s * 2pi / p) is 1, so the wave cancels the offset at the
        // curve's start. An amplitude of 2 gives asin(0.5) = pi / 6 and a shift of p / 12; an
        // amplitude of 1 gives p / 4, as in the other branch.
        s = p / kTwoPi * std::asin(1.0f / a);
    }
}

inline float Pow5(float x) { return x * x * x * x * x; }
}  // namespace curves

// Inline: it runs for most tweens on every frame.
inline float Evaluate(Ease e, float t, float param1, float param2) {
    using namespace curves;
    if (!(t > 0.0f)) t = 0.0f;  // also catches NaN
    if (t > 1.0f) t = 1.0f;
    // Only the back eases read this; the elastic ones read param1 again as their amplitude.
    const float s = std::isnan(param1) ? kBackOvershoot : param1;
    switch (e) {
        // The enum value carries no keys, so Custom is linear here; the shape of a custom curve
        // comes from EaseCurve::Evaluate.
        case Ease::Linear:
        case Ease::Custom:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            // The second half is the first one mirrored: u runs from 1 down to 0. At t = 0.75, u
            // is 0.5 and the result 0.875, matching 0.125 at t = 0.25.
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * 0.5f;
        }
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            // The factor is chosen so that the halves meet at 0.5: 4 * 0.5 cubed is 0.5. The
            // quartic needs 8 and the quintic 16 for the same reason.
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * 0.5f;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * u * 0.5f;
        }
        case Ease::InQuint:
            return Pow5(t);
        case Ease::OutQuint:
            return 1.0f - Pow5(1.0f - t);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * Pow5(t) : 1.0f - Pow5(-2.0f * t + 2.0f) * 0.5f;
        case Ease::InExpo:
            // The formula alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to
            // an exact 0. OutExpo pins its end likewise.
            return t == 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            if (t == 0.0f || t == 1.0f) return t;
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f
                            : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
        case Ease::InCirc:
            // The max keeps the argument of sqrt from dropping below zero, which would give NaN.
            return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case Ease::OutCirc:
            return std::sqrt(std::max(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
        case Ease::InOutCirc: {
            if (t < 0.5f) return (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t))) * 0.5f;
            float u = -2.0f * t + 2.0f;
            return (std::sqrt(std::max(0.0f, 1.0f - u * u)) + 1.0f) * 0.5f;
        }
        case Ease::InBack:
            // Goes below zero before it rises: with the usual overshoot, t = 0.5 gives about
            // -0.088.
            return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            float s2 = s * 1.525f;
            // u runs from 0 to 2, one unit for each half. Both halves give 0.5 at u = 1 whatever
            // the overshoot is, so they join without a jump.
            float u = t * 2.0f;
            if (u < 1.0f) return 0.5f * (u * u * ((s2 + 1.0f) * u - s2));
            u -= 2.0f;
            return 0.5f * (u * u * ((s2 + 1.0f) * u + s2) + 2.0f);
        }
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: {
            // Returns exact end values, since the decaying wave would still be slightly off at the
            // far end.
            if (t == 0.0f || t == 1.0f) return t;
            float a = std::isnan(param1) ? kElasticAmplitude : param1;
            float p = std::isnan(param2) ? (e == Ease::InOutElastic ? kElasticPeriodInOut : kElasticPeriod)
                                         : param2;
            // The period is a divisor below, so zero, negative and NaN values are replaced. The
            // replacement is kElasticPeriod for the in-out ease too.
            if (!(p > 0.0f)) p = kElasticPeriod;
            float sh;
            // May raise `a` to 1 as well as setting the shift, so it has to run before either is
            // used.
            ElasticShape(a, p, sh);
            if (e == Ease::InElastic) {
                float u = t - 1.0f;
                return -(a * std::exp2(10.0f * u) * std::sin((u - sh) * kTwoPi / p));
            }
            if (e == Ease::OutElastic)
                return a * std::exp2(-10.0f * t) * std::sin((t - sh) * kTwoPi / p) + 1.0f;
            // u runs from -1 to 1; the negative half grows the wave and the positive half fades it
            // out, each at half height.
            float u = t * 2.0f - 1.0f;
            if (u < 0.0f) return -0.5f * (a * std::exp2(10.0f * u) * std::sin((u - sh) * kTwoPi / p));
            return a * std::exp2(-10.0f * u) * std::sin((u - sh) * kTwoPi / p) * 0.5f + 1.0f;
        }
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    // Reached only when `e` holds a number outside the enum.
    return t;
}

}  // namespace ease

// One key of a custom curve: Hermite segments between keys, slopes given per side.
struct EaseKey {
    float time = 0;
    float value = 0;
    // Slope of the segment that ends at this key; outTangent is for the one that starts here.
    // Different values make a corner.
    float inTangent = 0;
    float outTangent = 0;

    static void Describe(TypeBuilder<EaseKey>& t) {
        t.Field("time", &EaseKey::time);
        t.Field("value", &EaseKey::value);
        t.Field("inTangent", &EaseKey::inTangent);
        t.Field("outTangent", &EaseKey::outTangent);
    }
};

// A curve drawn in content (sizes of flying icons and the like). Keys are kept sorted by time.
struct EaseCurve {
    std::vector<EaseKey> keys;

    // Value at t; before the first key or after the last, that key's value. No keys: t itself.
    float Evaluate(float t) const;
    // Needed after keys are filled or changed by hand, because Evaluate assumes time order.
    void Sort();

    static EaseCurve Linear();
    // Through the given (time, value) points with smooth slopes (one-sided at both ends).
    static EaseCurve Through(const std::vector<Vector2>& points);

    static void Describe(TypeBuilder<EaseCurve>& t) { t.Field("keys", &EaseCurve::keys); }
};

}  // namespace engine

// Each ease is paired with its name by hand, so a new enumerator needs an entry here and a case in
// Evaluate.
TY_ENUM(engine::Ease, {engine::Ease::Linear, "Linear"}, {engine::Ease::InSine, "InSine"},
        {engine::Ease::OutSine, "OutSine"}, {engine::Ease::InOutSine, "InOutSine"},
        {engine::Ease::InQuad, "InQuad"}, {engine::Ease::OutQuad, "OutQuad"},
        {engine::Ease::InOutQuad, "InOutQuad"}, {engine::Ease::InCubic, "InCubic"},
        {engine::Ease::OutCubic, "OutCubic"}, {engine::Ease::InOutCubic, "InOutCubic"},
        {engine::Ease::InQuart, "InQuart"}, {engine::Ease::OutQuart, "OutQuart"},
        {engine::Ease::InOutQuart, "InOutQuart"}, {engine::Ease::InQuint, "InQuint"},
        {engine::Ease::OutQuint, "OutQuint"}, {engine::Ease::InOutQuint, "InOutQuint"},
        {engine::Ease::InExpo, "InExpo"}, {engine::Ease::OutExpo, "OutExpo"},
        {engine::Ease::InOutExpo, "InOutExpo"}, {engine::Ease::InCirc, "InCirc"},
        {engine::Ease::OutCirc, "OutCirc"}, {engine::Ease::InOutCirc, "InOutCirc"},
        {engine::Ease::InBack, "InBack"}, {engine::Ease::OutBack, "OutBack"},
        {engine::Ease::InOutBack, "InOutBack"}, {engine::Ease::InElastic, "InElastic"},
        {engine::Ease::OutElastic, "OutElastic"}, {engine::Ease::InOutElastic, "InOutElastic"},
        {engine::Ease::InBounce, "InBounce"}, {engine::Ease::OutBounce, "OutBounce"},
        {engine::Ease::InOutBounce, "InOutBounce"}, {engine::Ease::Custom, "Custom"});
