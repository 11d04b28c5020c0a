#pragma once
// World-space collision shapes and the exact tests between them (overlap, ray, push-out).
#include "engine/core/Math.h"

namespace engine {

// Axis-aligned box in world space.
struct Bounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    Vector3 size() const { return max - min; }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    Bounds Expanded(float by) const { return {min - Vector3(by), max + Vector3(by)}; }
    void Encapsulate(const Bounds& o) {
        min = glm::min(min, o.min);
        max = glm::max(max, o.max);
    }
};

namespace geom {

enum class ShapeKind { Box, Sphere, Capsule };

// A box is centre + rotation + half extents; a sphere is centre + radius; a capsule is the
// segment a-b swept by radius.
struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    Vector3 center{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 half{0, 0, 0};
    float radius = 0;
    Vector3 a{0, 0, 0}, b{0, 0, 0};

    static Shape Box(const Vector3& c, const Quaternion& r, const Vector3& h);
    static Shape Sphere(const Vector3& c, float radius);
    static Shape Capsule(const Vector3& a, const Vector3& b, float radius);
    Shape Translated(const Vector3& d) const;
};

Bounds BoundsOf(const Shape& s);

// Strict overlap: shapes that only touch don't overlap.
bool Overlap(const Shape& s, const Shape& t);

// Ray from `o` along unit `d`. A ray that starts inside a shape doesn't hit it.
bool Raycast(const Shape& s, const Vector3& o, const Vector3& d, float maxDistance, float& distance,
             Vector3& normal);

// How far and along which normal the capsule a-b (radius r) must move to leave `s`.
// False when they don't overlap.
bool CapsulePushOut(const Vector3& a, const Vector3& b, float r, const Shape& s, Vector3& normal,
                    float& depth);

// Closest points of two segments; returns the squared distance.
float SegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& c1,
                     Vector3& c2);
Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p);
// Closest point of a shape's volume to `p` (p itself when inside).
Vector3 ClosestPoint(const Shape& s, const Vector3& p);

}  // namespace geom
}  // namespace engine
