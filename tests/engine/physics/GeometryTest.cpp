/*
 * Checks the pure shape functions without a scene: Overlap for pairs of boxes, spheres and
 * capsules, and CapsulePushOut for a capsule sunk into each kind of shape. The overlap table
 * places shapes just inside or just outside contact, so a small error in a distance flips a
 * result. The push-out test uses Overlap as its judge, so a fault in Overlap can show up in both
 * tests.
 */
#include <gtest/gtest.h>

#include "engine/physics/Geometry.h"

using namespace engine;
using geom::Shape;

namespace {

struct OverlapCase {
    const char* name;
    Shape a, b;
    bool overlap;
};

Quaternion Yaw(float deg) { return math::Euler(0, deg, 0); }

}  // namespace

TEST(GeometryTest, OverlapOfEveryShapePairNearItsBoundary) {
    // Shape::Box takes half extents, so this is a box with edges of 2. Boxes whose centres are 2
    // apart merely touch, and touching counts as no overlap.
    const Vector3 h(1);
    const OverlapCase cases[] = {
        {"boxes apart", Shape::Box({0, 0, 0}, Yaw(0), h), Shape::Box({2.01f, 0, 0}, Yaw(0), h), false},
        {"boxes touching", Shape::Box({0, 0, 0}, Yaw(0), h), Shape::Box({2, 0, 0}, Yaw(0), h), false},
        {"boxes overlapping", Shape::Box({0, 0, 0}, Yaw(0), h), Shape::Box({1.99f, 0, 0}, Yaw(0), h), true},
        // A 45-degree box reaches sqrt(2) along x.
        {"turned box corner in", Shape::Box({0, 0, 0}, Yaw(45), h), Shape::Box({2.4f, 0, 0}, Yaw(0), h),
         true},
        {"turned box corner out", Shape::Box({0, 0, 0}, Yaw(45), h), Shape::Box({2.45f, 0, 0}, Yaw(0), h),
         false},
        // Edge-edge only: separated on a cross-product axis, not on any face axis.
        {"crossed edges apart", Shape::Box({0, 0, 0}, math::Euler(45, 0, 0), h),
         Shape::Box({0, 2.9f, 0}, math::Euler(0, 0, 45), h), false},
        {"sphere off box corner", Shape::Sphere({1.7f, 1.7f, 0}, 0.9f), Shape::Box({0, 0, 0}, Yaw(0), h),
         false},
        {"sphere in box corner", Shape::Sphere({1.6f, 1.6f, 0}, 0.9f), Shape::Box({0, 0, 0}, Yaw(0), h),
         true},
        {"capsule along box face", Shape::Capsule({-3, 1.4f, 0}, {3, 1.4f, 0}, 0.5f),
         Shape::Box({0, 0, 0}, Yaw(0), h), true},
        {"capsule past box edge", Shape::Capsule({2, 2, -3}, {2, 2, 3}, 1.4f),
         Shape::Box({0, 0, 0}, Yaw(0), h), false},
        {"capsule through box", Shape::Capsule({0, -5, 0}, {0, 5, 0}, 0.1f), Shape::Box({0, 0, 0}, Yaw(0), h),
         true},
        {"parallel capsules", Shape::Capsule({0, 0, 0}, {0, 4, 0}, 0.5f),
         Shape::Capsule({0.99f, 1, 0}, {0.99f, 9, 0}, 0.5f), true},
        {"capsule caps apart", Shape::Capsule({0, 0, 0}, {0, 4, 0}, 0.5f),
         Shape::Capsule({0, 5.01f, 0}, {0, 9, 0}, 0.5f), false},
        {"sphere by capsule side", Shape::Sphere({1.15f, 2, 0}, 0.7f),
         Shape::Capsule({0, 0, 0}, {0, 4, 0}, 0.5f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geom::Overlap(c.a, c.b), c.overlap);
        // The answer must not depend on argument order, also when the two shapes are of different
        // kinds.
        EXPECT_EQ(geom::Overlap(c.b, c.a), c.overlap);
    }
}

TEST(GeometryTest, CapsulePushOutLeavesTheShapeJustTouching) {
    const Shape shapes[] = {
        Shape::Box({0, 0, 0}, math::Euler(10, 30, 5), Vector3(1, 2, 1.5f)),
        Shape::Sphere({0.3f, 0, 0}, 1),
        Shape::Capsule({0, -1, 0.2f}, {0, 1, 0.2f}, 0.4f),
    };
    const Vector3 starts[] = {{0.7f, 0.2f, 0}, {0.2f, 0.1f, 0.05f}, {0, 0, 0}, {0.4f, -1.2f, 0.6f}};
    for (const auto& s : shapes)
        for (const auto& p : starts) {
            Vector3 a = p - Vector3(0, 0.5f, 0), b = p + Vector3(0, 0.5f, 0);
            Vector3 n;
            float depth;
            // ASSERT rather than EXPECT, since n and depth have no usable value without a hit.
            ASSERT_TRUE(geom::CapsulePushOut(a, b, 0.5f, s, n, depth));
            EXPECT_NEAR(glm::length(n), 1, 1e-5f);
            // The normal points out of the shape. For the sphere and the start at the origin, the
            // centres are 0.3 apart and the radii add up to 1.5, so the shortest way out is 1.2:
            // 1.201 must be free and 1.199 must still overlap.
            Vector3 out = n * (depth + 1e-3f);
            EXPECT_FALSE(geom::Overlap(Shape::Capsule(a + out, b + out, 0.5f), s));
            Vector3 in = n * (depth - 1e-3f);
            // With a very shallow depth the shortened push would be close to zero or negative and
            // prove little.
            if (depth > 2e-3f) {
                EXPECT_TRUE(geom::Overlap(Shape::Capsule(a + in, b + in, 0.5f), s));
            }
        }
}
