/*
 * Answers overlap, ray, push-out and closest-point questions for boxes, spheres and capsules. A
 * sphere is handled as a capsule of zero length, so most pairs come down to the distance from a
 * core segment to a box or to another segment, compared with the radii. Two boxes have no core
 * segment and use a separating-axis test instead. Box work is done in the box's own frame, where
 * its faces are axis-aligned, and results are turned back to world space. The functions keep no
 * state between calls.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine::geom {
namespace {

// Components smaller than this count as parallel to a face plane, which avoids dividing by nearly
// zero.
constexpr float kParallel = 1e-6f;

float Sq(float v) { return v * v; }
float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }

struct LocalBox {
    glm::mat3 axes;  // columns: the box's world axes
    Vector3 c, h;
    // Projecting onto the axes inverts the rotation only because they are orthonormal, so the
    // shape's rotation must be a unit quaternion.
    Vector3 ToLocal(const Vector3& p) const {
        Vector3 d = p - c;
        return {Dot(d, axes[0]), Dot(d, axes[1]), Dot(d, axes[2])};
    }
    Vector3 DirToLocal(const Vector3& d) const { return {Dot(d, axes[0]), Dot(d, axes[1]), Dot(d, axes[2])}; }
    Vector3 ToWorld(const Vector3& l) const { return c + axes * l; }
    Vector3 DirToWorld(const Vector3& l) const { return axes * l; }
};

LocalBox MakeBox(const Shape& s) { return {glm::mat3_cast(s.rotation), s.center, s.half}; }

// Gives the box point nearest to l. A point inside comes back unchanged, which makes its distance
// zero.
Vector3 ClampToBox(const Vector3& l, const Vector3& h) { return glm::clamp(l, -h, h); }

float PointBoxDistSq(const LocalBox& box, const Vector3& p) {
    Vector3 l = box.ToLocal(p);
    Vector3 q = ClampToBox(l, box.h);
    return glm::dot(l - q, l - q);
}

// Squared distance from the segment a-b to the box, exact: the squared distance along the
// segment is convex and quadratic between the points where it crosses a face plane.
float SegmentBoxDistSq(const LocalBox& box, const Vector3& aw, const Vector3& bw, float& tBest) {
    Vector3 A = box.ToLocal(aw);
    Vector3 D = box.ToLocal(bw) - A;
    // Room for the two ends plus two face planes on each of three axes.
    std::array<float, 8> ts{};
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(D[i]) < kParallel) continue;
        for (float side : {-1.0f, 1.0f}) {
            float t = (side * box.h[i] - A[i]) / D[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    std::sort(ts.begin(), ts.begin() + n);
    float best = std::numeric_limits<float>::max();
    tBest = 0;
    for (int k = 0; k + 1 < n; ++k) {
        float t0 = ts[k], t1 = ts[k + 1];
        // No face plane is crossed within a piece, so its midpoint tells which side of each slab
        // the whole piece lies on.
        float tm = 0.5f * (t0 + t1);
        float num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            float x = A[i] + tm * D[i];
            // NaN marks an axis on which the piece is between the two faces and adds nothing to
            // the distance.
            float c = x > box.h[i] ? box.h[i]
                                   : (x < -box.h[i] ? -box.h[i] : std::numeric_limits<float>::quiet_NaN());
            if (std::isnan(c)) continue;
            num += D[i] * (c - A[i]);
            den += D[i] * D[i];
        }
        // Sets the derivative of the squared distance to zero, then stays within the piece. With h
        // = 1, A = (2, 3, 0) and D = (-4, 0, 0), the first piece is 0..0.25 and num / den = 4 /
        // 16, giving t = 0.25 and squared distance 4. A zero den means the distance is constant
        // there, so either end will do.
        float t = den > 0 ? std::clamp(num / den, t0, t1) : t0;
        Vector3 p = A + t * D;
        Vector3 q = ClampToBox(p, box.h);
        float d2 = glm::dot(p - q, p - q);
        if (d2 < best) {
            best = d2;
            tBest = t;
        }
    }
    return best;
}

// Two convex boxes are apart exactly when some axis separates their projections. It is enough to
// try the three face axes of each box and the nine cross products of their edges.
bool BoxBox(const Shape& s, const Shape& t) {
    LocalBox A = MakeBox(s), B = MakeBox(t);
    Vector3 d = B.c - A.c;
    auto separated = [&](const Vector3& axis) {
        float len2 = glm::dot(axis, axis);
        // Parallel edges give a cross product near zero, which has no usable direction; the face
        // axes cover that case.
        if (len2 < 1e-10f) return false;
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += A.h[i] * std::abs(Dot(A.axes[i], axis));
            rb += B.h[i] * std::abs(Dot(B.axes[i], axis));
        }
        // The axis needs no normalizing because both sides scale with its length. Equality counts
        // as separated, so boxes of half size 1 placed 2 apart only touch and don't overlap.
        return std::abs(Dot(d, axis)) >= ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(A.axes[i]) || separated(B.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(A.axes[i], B.axes[j]))) return false;
    return true;
}

// Segment of a shape treated as a swept sphere (a sphere is a zero-length capsule).
void AsCapsule(const Shape& s, Vector3& a, Vector3& b) {
    if (s.kind == ShapeKind::Capsule) {
        a = s.a;
        b = s.b;
    } else {
        a = b = s.center;
    }
}

// Solves t * t + 2 * bq * t + cq = 0 for the nearer root, which needs d to be of unit length. From
// the origin along z to a sphere of radius 1 at z = 5, bq is -5, cq is 24 and disc is 1, so t is
// 4.
bool RaySphere(const Vector3& c, float r, const Vector3& o, const Vector3& d, float& t) {
    Vector3 m = o - c;
    float bq = Dot(m, d);
    float cq = Dot(m, m) - r * r;
    if (cq <= 0) return false;  // starts inside
    // The origin is outside and the center lies behind it, so the ray only moves away.
    if (bq > 0) return false;
    float disc = bq * bq - cq;
    if (disc < 0) return false;
    t = -bq - std::sqrt(disc);
    return t >= 0;
}

}  // namespace

Shape Shape::Box(const Vector3& c, const Quaternion& r, const Vector3& h) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.center = c;
    s.rotation = r;
    s.half = glm::abs(h);
    return s;
}

Shape Shape::Sphere(const Vector3& c, float radius) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.center = c;
    s.radius = std::abs(radius);
    return s;
}

Shape Shape::Capsule(const Vector3& a, const Vector3& b, float radius) {
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = std::abs(radius);
    return s;
}

Shape Shape::Translated(const Vector3& d) const {
    Shape s = *this;
    s.center += d;
    s.a += d;
    s.b += d;
    return s;
}

Bounds BoundsOf(const Shape& s) {
    switch (s.kind) {
        case ShapeKind::Box: {
            glm::mat3 m = glm::mat3_cast(s.rotation);
            Vector3 e{0};
            // Each half axis adds its absolute reach on every world axis. A box of half size 1
            // turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
            for (int i = 0; i < 3; ++i) e += glm::abs(m[i]) * s.half[i];
            return {s.center - e, s.center + e};
        }
        case ShapeKind::Sphere:
            return {s.center - Vector3(s.radius), s.center + Vector3(s.radius)};
        case ShapeKind::Capsule:
            return {glm::min(s.a, s.b) - Vector3(s.radius), glm::max(s.a, s.b) + Vector3(s.radius)};
    }
    return {};
}

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    Vector3 ab = b - a;
    float len2 = Dot(ab, ab);
    // A segment with no length would divide by zero below; this is the path spheres take.
    if (len2 < 1e-12f) return a;
    float t = std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Returns the squared distance and puts the nearest points in c1 and c2. It finds the best s on
// the first segment, derives t on the second from it, and solves s again if t had to be clamped.
// Zero-length segments get their own branches because a or e would be a zero divisor.
float SegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& c1,
                     Vector3& c2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a < 1e-12f && e < 1e-12f) {
        c1 = p1;
        c2 = p2;
        return Dot(c1 - c2, c1 - c2);
    }
    if (a < 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Dot(d1, r);
        if (e < 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have denom near zero and no single best pair, so s starts at 0 and
            // t follows from it.
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                // With t fixed at an end, the earlier s no longer fits; it becomes the projection
                // of that end onto the first segment.
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return Dot(c1 - c2, c1 - c2);
}

bool Overlap(const Shape& s, const Shape& t) {
    if (s.kind == ShapeKind::Box && t.kind == ShapeKind::Box) return BoxBox(s, t);
    if (s.kind == ShapeKind::Box || t.kind == ShapeKind::Box) {
        const Shape& box = s.kind == ShapeKind::Box ? s : t;
        const Shape& other = s.kind == ShapeKind::Box ? t : s;
        LocalBox lb = MakeBox(box);
        Vector3 a, b;
        AsCapsule(other, a, b);
        float tb;
        float d2 = other.kind == ShapeKind::Sphere ? PointBoxDistSq(lb, a) : SegmentBoxDistSq(lb, a, b, tb);
        // Strict comparison again: shapes that merely touch don't overlap.
        return d2 < Sq(other.radius);
    }
    Vector3 a1, b1, a2, b2, c1, c2;
    AsCapsule(s, a1, b1);
    AsCapsule(t, a2, b2);
    return SegmentSegment(a1, b1, a2, b2, c1, c2) < Sq(s.radius + t.radius);
}

// The direction must have unit length for distance to be in world units. A ray that starts inside
// the shape reports no hit, and distance and normal are written only on a hit.
bool Raycast(const Shape& s, const Vector3& o, const Vector3& d, float maxDistance, float& distance,
             Vector3& normal) {
    switch (s.kind) {
        case ShapeKind::Box: {
            LocalBox box = MakeBox(s);
            Vector3 lo = box.ToLocal(o), ld = box.DirToLocal(d);
            float tNear = -std::numeric_limits<float>::max(), tFar = std::numeric_limits<float>::max();
            int axis = -1;
            float sign = 0;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(ld[i]) < kParallel) {
                    if (lo[i] < -box.h[i] || lo[i] > box.h[i]) return false;
                    continue;
                }
                // Entry and exit distances for one pair of faces. The ray is in the box from the
                // latest entry to the earliest exit, and the face entered last gives the normal.
                // From x = -5 along +x with h = 1, the values are 4 and 6, so the hit is at 4 with
                // normal -x.
                float t1 = (-box.h[i] - lo[i]) / ld[i], t2 = (box.h[i] - lo[i]) / ld[i];
                float sg = -1;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    sg = 1;
                }
                if (t1 > tNear) {
                    tNear = t1;
                    axis = i;
                    sign = sg;
                }
                tFar = std::min(tFar, t2);
                if (tNear > tFar) return false;
            }
            if (axis < 0 || tNear < 0 || tNear > maxDistance) return false;  // inside or too far
            Vector3 ln(0);
            ln[axis] = sign;
            distance = tNear;
            normal = box.DirToWorld(ln);
            return true;
        }
        case ShapeKind::Sphere: {
            float t;
            if (!RaySphere(s.center, s.radius, o, d, t) || t > maxDistance) return false;
            distance = t;
            normal = glm::normalize(o + d * t - s.center);
            return true;
        }
        case ShapeKind::Capsule: {
            Vector3 axisV = s.b - s.a;
            float len = glm::length(axisV);
            if (glm::length2(o - ClosestOnSegment(s.a, s.b, o)) <= Sq(s.radius)) return false;
            float best = std::numeric_limits<float>::max();
            Vector3 bestN(0);
            if (len > 1e-6f) {
                Vector3 u = axisV / len;
                Vector3 w = o - s.a;
                // Removing the part along the axis turns the side test into a ray against a circle
                // in the plane across it.
                Vector3 dp = d - u * Dot(d, u), wp = w - u * Dot(w, u);
                float qa = Dot(dp, dp), qb = 2 * Dot(wp, dp), qc = Dot(wp, wp) - Sq(s.radius);
                float disc = qb * qb - 4 * qa * qc;
                // A tiny qa means the ray runs along the axis and can only meet the caps.
                if (qa > 1e-12f && disc >= 0) {
                    float t = (-qb - std::sqrt(disc)) / (2 * qa);
                    float along = Dot(w + d * t, u);
                    // The quadratic describes an endless cylinder, so a hit past either end is
                    // left to the cap spheres below.
                    if (t >= 0 && along >= 0 && along <= len) {
                        best = t;
                        bestN = glm::normalize(wp + dp * t);
                    }
                }
            }
            for (const Vector3& c : {s.a, s.b}) {
                float t;
                if (RaySphere(c, s.radius, o, d, t) && t < best) {
                    best = t;
                    bestN = glm::normalize(o + d * t - c);
                }
            }
            if (best == std::numeric_limits<float>::max() || best > maxDistance) return false;
            distance = best;
            normal = bestN;
            return true;
        }
    }
    return false;
}

// On success the normal points from s towards the capsule, and moving the capsule by normal *
// depth brings the two to bare contact. Without an overlap it returns false and leaves both
// outputs alone.
bool CapsulePushOut(const Vector3& a, const Vector3& b, float r, const Shape& s, Vector3& normal,
                    float& depth) {
    if (s.kind == ShapeKind::Box) {
        LocalBox box = MakeBox(s);
        float t;
        float d2 = SegmentBoxDistSq(box, a, b, t);
        if (d2 >= r * r) return false;
        // Below this the core segment touches or enters the box, and p - q is too short to give a
        // direction.
        if (d2 > 1e-12f) {
            Vector3 p = a + (b - a) * t;
            Vector3 q = box.ToWorld(ClampToBox(box.ToLocal(p), box.h));
            float dist = std::sqrt(d2);
            normal = (p - q) / dist;
            depth = r - dist;
            return true;
        }
        // The core segment is inside: leave through the cheapest face.
        Vector3 la = box.ToLocal(a), lb = box.ToLocal(b);
        float bestDepth = std::numeric_limits<float>::max();
        Vector3 ln(0);
        for (int i = 0; i < 3; ++i) {
            float lo = std::min(la[i], lb[i]), hi = std::max(la[i], lb[i]);
            // The travel needed for the whole capsule, radius included, to clear the face on
            // either side. With h = 1, r = 0.5 and a core from 0.8 to 1.8, up is 0.7 and down is
            // 3.3, so it leaves upwards. On a tie the positive side and the earlier axis win.
            float up = box.h[i] - lo + r, down = hi + box.h[i] + r;
            if (up < bestDepth) {
                bestDepth = up;
                ln = Vector3(0);
                ln[i] = 1;
            }
            if (down < bestDepth) {
                bestDepth = down;
                ln = Vector3(0);
                ln[i] = -1;
            }
        }
        normal = box.DirToWorld(ln);
        depth = bestDepth;
        return true;
    }
    Vector3 sa, sb, c1, c2;
    AsCapsule(s, sa, sb);
    float sum = r + s.radius;
    float d2 = SegmentSegment(a, b, sa, sb, c1, c2);
    if (d2 >= sum * sum) return false;
    float dist = std::sqrt(d2);
    if (dist > 1e-6f) {
        normal = (c1 - c2) / dist;
    } else {
        // Centres coincide: push sideways from the other segment, or up.
        Vector3 axis = sb - sa;
        // This is zero for a sphere or a vertical segment, where no sideways direction can be
        // derived and up is used instead.
        Vector3 side = glm::cross(axis, Vector3(0, 1, 0));
        normal = glm::length2(axis) > 1e-12f && glm::length2(side) > 1e-12f ? glm::normalize(side)
                                                                            : Vector3(0, 1, 0);
    }
    depth = sum - dist;
    return true;
}

Vector3 ClosestPoint(const Shape& s, const Vector3& p) {
    if (s.kind == ShapeKind::Box) {
        LocalBox box = MakeBox(s);
        return box.ToWorld(ClampToBox(box.ToLocal(p), box.h));
    }
    Vector3 a, b;
    AsCapsule(s, a, b);
    Vector3 c = ClosestOnSegment(a, b, p);
    Vector3 d = p - c;
    float len = glm::length(d);
    // Shapes are solid, so a point inside is its own closest point. Past this check len is above
    // the radius, so the division below can't be by zero.
    if (len <= s.radius) return p;
    return c + d * (s.radius / len);
}

}  // namespace engine::geom
