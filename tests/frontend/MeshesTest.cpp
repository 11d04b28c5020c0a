/*
 * Checks the geometry built for each primitive shape, without drawing it. The first test walks the
 * vertices for extents, bounding radius and normal length, then the triangles for winding and
 * enclosed volume, and compares them with figures worked out by formula. The second checks that
 * the engine's primitives map to the matching front end shapes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/Meshes.h"

using frontend::BuildMesh;
using frontend::MeshData;
using frontend::Shape;

namespace {
engine::Vector3 P(const MeshData& m, uint32_t i) {
    const auto& v = m.vertices[i];
    return {v.position[0], v.position[1], v.position[2]};
}
}  // namespace

// Each primitive has its documented size, consistent outward winding (so back faces can be
// culled) and unit normals; closed ones enclose a positive volume near the ideal one.
TEST(MeshesTest, PrimitivesHaveTheirSizeAndFaceOutwards) {
    struct Case {
        Shape shape;
        engine::Vector3 half;  // half extents
        float volume;          // 0: open surface
    };
    const float pi = engine::math::kPi;
    // Volumes follow from the half extents: the capsule is a cylinder of height 1 plus a ball of
    // radius 0.5. For the rounded box, with radius r, each edge loses (1 - pi/4) r² over a length
    // of 1 - 2r, and each corner loses r³ less an eighth of a ball, which is (1 - pi/6) r³.
    const Case cases[] = {
        {Shape::Cube, {0.5f, 0.5f, 0.5f}, 1.0f},
        {Shape::Sphere, {0.5f, 0.5f, 0.5f}, 4.0f / 3 * pi * 0.125f},
        {Shape::Cylinder, {0.5f, 1, 0.5f}, pi * 0.25f * 2},
        {Shape::Cone, {0.5f, 0.5f, 0.5f}, pi * 0.25f / 3},
        {Shape::Capsule, {0.5f, 1, 0.5f}, pi * 0.25f + 4.0f / 3 * pi * 0.125f},
        {Shape::Plane, {5, 0, 5}, 0},
        {Shape::Quad, {0.5f, 0.5f, 0}, 0},
        // Twelve edges lose a quarter round's corner each, the eight corners an eighth of a ball.
        {Shape::RoundedBox, {0.5f, 0.5f, 0.5f},
         1.0f - 12 * (1 - pi / 4) * frontend::kRoundedBoxRadius * frontend::kRoundedBoxRadius * (1 - 2 * frontend::kRoundedBoxRadius) -
             8 * (1 - pi / 6) * std::pow(frontend::kRoundedBoxRadius, 3.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(frontend::ShapeName(c.shape));
        MeshData m = BuildMesh(c.shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex replaces both.
        engine::Vector3 lo(1e9f), hi(-1e9f);
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            EXPECT_LE(glm::length(P(m, static_cast<uint32_t>(i))), m.radius + 1e-5f);
            lo = glm::min(lo, P(m, static_cast<uint32_t>(i)));
            hi = glm::max(hi, P(m, static_cast<uint32_t>(i)));
            const auto& n = m.vertices[i].normal;
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f);
        }
        // Comparing both ends with the same half extent also proves that the mesh is centred on
        // the origin.
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(hi[a], c.half[a], 1e-4f) << "axis " << a;
            EXPECT_NEAR(lo[a], -c.half[a], 1e-4f) << "axis " << a;
        }
        double volume = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            engine::Vector3 a = P(m, m.indices[i]), b = P(m, m.indices[i + 1]), d = P(m, m.indices[i + 2]);
            engine::Vector3 face = glm::cross(b - a, d - a);
            const auto& n = m.vertices[m.indices[i]].normal;
            // The cross product points outward only for the expected winding, and a triangle
            // without area gives zero, so it fails too.
            EXPECT_GT(glm::dot(face, engine::Vector3(n[0], n[1], n[2])), 0.0f) << "triangle " << i / 3;
            // Each triangle forms a signed tetrahedron with the origin, and for a closed mesh
            // their sum is the volume. A unit cube of twelve equal triangles adds 1/12 for each, 1
            // in all.
            volume += glm::dot(a, glm::cross(b, d)) / 6.0;
        }
        if (c.volume > 0) {
            // Faceted: a little under the smooth shape, never inside out.
            EXPECT_GT(volume, c.volume * 0.85);
            // The small margin is for rounding, since the cube's volume equals its ideal one.
            EXPECT_LT(volume, c.volume * 1.0001);
        }
        // Together with the vertex check above, this keeps the radius between the farthest vertex
        // and the corner of the bounding box; for the cube both are about 0.866.
        EXPECT_LE(m.radius, glm::length(c.half) + 1e-4f);
    }
}

TEST(MeshesTest, EveryEnginePrimitiveHasAMesh) {
    struct Case {
        engine::PrimitiveMesh in;
        Shape out;
    };
    // Composite has no row because it is drawn from its own parts. The table is written by hand,
    // so a new primitive is only checked once it is added here.
    const Case cases[] = {{engine::PrimitiveMesh::Cube, Shape::Cube},         {engine::PrimitiveMesh::Sphere, Shape::Sphere},
                          {engine::PrimitiveMesh::Cylinder, Shape::Cylinder}, {engine::PrimitiveMesh::Capsule, Shape::Capsule},
                          {engine::PrimitiveMesh::Plane, Shape::Plane},       {engine::PrimitiveMesh::Quad, Shape::Quad},
                          {engine::PrimitiveMesh::Cone, Shape::Cone},         {engine::PrimitiveMesh::RoundedBox, Shape::RoundedBox}};
    for (const Case& c : cases) EXPECT_EQ(frontend::ShapeOf(c.in), c.out) << frontend::ShapeName(c.out);
}
