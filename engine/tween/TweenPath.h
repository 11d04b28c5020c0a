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
    // Point at a distance along the curve (clamped to its ends).
    Vector3 PointAt(float distance) const;
    // Distance along the curve at which the given point `index` is passed.
    float WaypointDistance(int index) const;
    int waypointCount() const { return static_cast<int>(control_.size()) - offset_; }
    Vector3 start() const { return control_.empty() ? Vector3(0) : control_.front(); }
    Vector3 end() const { return control_.empty() ? Vector3(0) : control_.back(); }

private:
    Vector3 Evaluate(int segment, float u) const;
    Vector3 Control(int i) const;

    std::vector<Vector3> control_;   // start, then the points
    std::vector<float> cumulative_;  // length at each sample, resolution samples per segment
    int offset_ = 0;                 // index in control_ of the first given point
    int resolution_ = 1;
    PathType type_ = PathType::CatmullRom;
};

}  // namespace engine
