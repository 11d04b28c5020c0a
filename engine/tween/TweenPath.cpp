#include "engine/tween/TweenPath.h"

#include <algorithm>

namespace engine {

void TweenPath::Clear() {
    control_.clear();
    cumulative_.clear();
    offset_ = 0;
}

void TweenPath::Build(const Vector3& start, const std::vector<Vector3>& points, PathType type,
                      int resolution) {
    Clear();
    type_ = type;
    resolution_ = type == PathType::Linear ? 1 : std::clamp(resolution, 1, 1000);
    control_.reserve(points.size() + 1);
    control_.push_back(start);
    offset_ = 1;
    // A route often begins where the mover stands; a zero-length first leg would bend the curve.
    if (!points.empty() && glm::length(points.front() - start) < 1e-4f) offset_ = 0;
    for (size_t i = offset_ == 0 ? 1 : 0; i < points.size(); ++i) control_.push_back(points[i]);

    const int segments = static_cast<int>(control_.size()) - 1;
    cumulative_.reserve(static_cast<size_t>(std::max(0, segments) * resolution_ + 1));
    cumulative_.push_back(0.0f);
    Vector3 prev = start;
    for (int s = 0; s < segments; ++s)
        for (int k = 1; k <= resolution_; ++k) {
            Vector3 p = Evaluate(s, static_cast<float>(k) / static_cast<float>(resolution_));
            cumulative_.push_back(cumulative_.back() + glm::length(p - prev));
            prev = p;
        }
}

Vector3 TweenPath::Control(int i) const {
    const int n = static_cast<int>(control_.size());
    // Mirrored phantom points at both ends keep the curve going straight out of its ends.
    if (i < 0) return n > 1 ? control_[0] * 2.0f - control_[1] : control_[0];
    if (i >= n)
        return n > 1 ? control_[static_cast<size_t>(n - 1)] * 2.0f - control_[static_cast<size_t>(n - 2)]
                     : control_[static_cast<size_t>(n - 1)];
    return control_[static_cast<size_t>(i)];
}

Vector3 TweenPath::Evaluate(int s, float u) const {
    const Vector3 p1 = Control(s), p2 = Control(s + 1);
    if (type_ == PathType::Linear) return p1 + (p2 - p1) * u;
    const Vector3 p0 = Control(s - 1), p3 = Control(s + 2);
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

Vector3 TweenPath::PointAt(float distance) const {
    if (control_.empty()) return Vector3(0);
    if (control_.size() == 1 || !(distance > 0.0f)) return control_.front();
    if (distance >= length()) return control_.back();
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    const size_t j = static_cast<size_t>(it - cumulative_.begin()) - 1;
    const float a = cumulative_[j], b = cumulative_[j + 1];
    const float f = b > a ? (distance - a) / (b - a) : 0.0f;
    const float g = (static_cast<float>(j) + f) / static_cast<float>(resolution_);
    int seg = static_cast<int>(g);
    const int segments = static_cast<int>(control_.size()) - 1;
    if (seg >= segments) return control_.back();
    return Evaluate(seg, g - static_cast<float>(seg));
}

float TweenPath::WaypointDistance(int index) const {
    const int c = index + offset_;
    if (c <= 0 || cumulative_.empty()) return 0.0f;
    const size_t sample =
        std::min(cumulative_.size() - 1, static_cast<size_t>(c) * static_cast<size_t>(resolution_));
    return cumulative_[sample];
}

}  // namespace engine
