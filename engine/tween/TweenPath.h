#pragma once
// A path through points for path tweens: a Catmull-Rom (or straight) curve from the mover's
// start through the given points, with a length table so the mover keeps a constant speed.
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

class TweenPath {
public:
    // The curve starts at `start`; a first point that sits on the start is not repeated.
    void Build(const Vector3& start, const std::vector<Vector3>& points, PathType type, int resolution);
    void Clear();

    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    // Point at a distance along the curve (clamped to its ends). `lookAhead`: a second reader
    // (the point a mover looks at) that keeps its own place in the length table.
    Vector3 PointAt(float distance, bool lookAhead = false) const;
    // Distance along the curve at which the given point `index` is passed.
    float WaypointDistance(int index) const;
    int waypointCount() const { return count() - offset_; }
    Vector3 start() const { return count() > 0 ? padded_[1] : Vector3(0); }
    Vector3 end() const { return count() > 0 ? padded_[static_cast<size_t>(count())] : Vector3(0); }

private:
    int count() const { return padded_.empty() ? 0 : static_cast<int>(padded_.size()) - 2; }
    Vector3 Evaluate(int segment, float u) const;

    // Start, then the points, between two phantom points that keep the curve going straight
    // out of its ends.
    std::vector<Vector3> padded_;
    std::vector<float> cumulative_;  // length at each sample, resolution samples per segment
    int offset_ = 0;                 // index (from the start) of the first given point
    int resolution_ = 1;
    PathType type_ = PathType::CatmullRom;
    // Samples found last: movers rarely go more than a sample a frame.
    mutable size_t cursor_[2] = {0, 0};
};

}  // namespace engine
