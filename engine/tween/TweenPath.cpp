/*
 * Turns a list of waypoints into a curve and a table of running lengths, so callers can ask for a
 * point by distance travelled. Build lays out the points, samples every segment through Evaluate
 * and sums the gaps. PointAt goes the other way: it finds the table entry for a distance and turns
 * it back into a segment and a fraction. PointAt is const but moves a cursor, so each reader needs
 * its own slot to search quickly.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>

namespace engine {

void TweenPath::Clear() {
    padded_.clear();
    cumulative_.clear();
    offset_ = 0;
    cursor_[0] = cursor_[1] = 0;
}

void TweenPath::Build(const Vector3& start, const std::vector<Vector3>& points, PathType type,
                      int resolution) {
    Clear();
    type_ = type;
    resolution_ = type == PathType::Linear ? 1 : std::clamp(resolution, 1, 1000);
    padded_.reserve(points.size() + 3);
    padded_.push_back(start);  // phantom, set below
    padded_.push_back(start);
    offset_ = 1;
    // A route often begins where the mover stands; a zero-length first leg would bend the curve.
    if (!points.empty() && glm::length(points.front() - start) < 1e-4f) offset_ = 0;
    // With offset_ 0 the first point is skipped because the start stands in for it, so waypoint 0
    // then lies at distance 0.
    for (size_t i = offset_ == 0 ? 1 : 0; i < points.size(); ++i) padded_.push_back(points[i]);
    const size_t n = padded_.size();  // phantom + count
    if (n > 2) {
        // Each phantom mirrors a neighbour through the end point: a start at 0 and a next point at
        // 10 put the phantom at -10.
        padded_[0] = padded_[1] * 2.0f - padded_[2];
        padded_.push_back(padded_[n - 1] * 2.0f - padded_[n - 2]);
    } else {
        padded_.push_back(start);
    }

    const int segments = count() - 1;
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

Vector3 TweenPath::Evaluate(int s, float u) const {
    const Vector3* c = padded_.data() + s;  // c[1], c[2]: the segment's ends
    const Vector3 &p0 = c[0], &p1 = c[1], &p2 = c[2], &p3 = c[3];
    if (type_ == PathType::Linear) return p1 + (p2 - p1) * u;
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

Vector3 TweenPath::PointAt(float distance, bool lookAhead) const {
    const int n = count();
    if (n == 0) return Vector3(0);
    // Written as a negated test so that a NaN distance also lands on the start.
    if (n == 1 || !(distance > 0.0f)) return start();
    if (distance >= length()) return end();
    // The sample j with cumulative_[j] <= distance < cumulative_[j + 1], searched from the last one.
    size_t& cursor = cursor_[lookAhead ? 1 : 0];
    size_t j = std::min(cursor, cumulative_.size() - 2);
    if (cumulative_[j] > distance || cumulative_[j + 1] <= distance) {
        // Try the next sample before paying for a binary search.
        if (cumulative_[j + 1] <= distance && j + 2 < cumulative_.size() && cumulative_[j + 2] > distance) {
            ++j;
        } else {
            auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
            j = static_cast<size_t>(it - cumulative_.begin()) - 1;
        }
    }
    cursor = j;
    const float a = cumulative_[j], b = cumulative_[j + 1];
    const float f = b > a ? (distance - a) / (b - a) : 0.0f;
    // With 10 samples per segment, j = 13 and f = 0.5 give 1.35: segment 1 at u = 0.35.
    const float g = (static_cast<float>(j) + f) / static_cast<float>(resolution_);
    const int seg = static_cast<int>(g);
    if (seg >= n - 1) return end();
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
