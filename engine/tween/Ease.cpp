/*
 * Evaluates keyframe curves as cubic Hermite segments and builds them from points. Evaluate uses a
 * binary search, so keys must be in time order: Through sorts for itself, while code that fills
 * keys directly must call Sort first.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {

float EaseCurve::Evaluate(float t) const {
    if (keys.empty()) return t;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. For t strictly between the end keys there is a key on both
    // sides, so `it - 1` exists.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const EaseKey& k) { return v < k.time; });
    const EaseKey& b = *it;
    const EaseKey& a = *(it - 1);
    float span = b.time - a.time;
    if (!(span > 0.0f)) return b.value;
    float u = (t - a.time) / span;
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    // Tangents are value per unit of time, hence the factor span.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

// Stable, so keys sharing a time keep their given order.
void EaseCurve::Sort() {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const EaseKey& a, const EaseKey& b) { return a.time < b.time; });
}

EaseCurve EaseCurve::Linear() { return Through({{0.0f, 0.0f}, {1.0f, 1.0f}}); }

EaseCurve EaseCurve::Through(const std::vector<Vector2>& points) {
    EaseCurve c;
    for (const Vector2& p : points) c.keys.push_back(EaseKey{p.x, p.y, 0, 0});
    c.Sort();
    const size_t n = c.keys.size();
    auto slope = [&](size_t i, size_t j) {
        float dt = c.keys[j].time - c.keys[i].time;
        return dt > 0.0f ? (c.keys[j].value - c.keys[i].value) / dt : 0.0f;
    };
    for (size_t i = 0; i < n && n > 1; ++i) {
        // Inner keys take the slope between their neighbours: (0,0), (1,1), (2,0) get slopes 1, 0
        // and -1.
        float m = i == 0 ? slope(0, 1) : i + 1 == n ? slope(n - 2, n - 1) : slope(i - 1, i + 1);
        c.keys[i].inTangent = c.keys[i].outTangent = m;
    }
    return c;
}

}  // namespace engine

TY_REGISTER(engine::EaseKey);
TY_REGISTER(engine::EaseCurve);
