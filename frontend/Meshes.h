#pragma once
// The primitive meshes, built on the CPU. Sizes: cube 1 x 1 x 1; sphere 1 across; cylinder
// and capsule 1 across and 2 tall (capped); cone 1 across and 1 tall (base down); rounded box
// 1 x 1 x 1 with edges rounded by kRoundedBoxRadius; plane 10 x 10 on XZ facing +Y; quad 1 x 1
// on XY facing -Z. All are centred on the origin; round sides have smooth normals.
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace frontend {

enum class Shape : int { Cube, Sphere, Cylinder, Cone, Capsule, Plane, Quad, RoundedBox, Count };
constexpr float kRoundedBoxRadius = 0.12f;
constexpr int kShapeCount = static_cast<int>(Shape::Count);

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles; winding: cross(b - a, c - a) points outwards
    float radius = 0;               // bounding sphere about the origin
};

// Detail 0 for near objects; 1 and 2 (fewer segments) for small, far ones and the shadow map.
constexpr int kDetailLevels = 3;
MeshData BuildMesh(Shape shape, int detail = 0);
// The engine's primitive -> our mesh (a composite has no mesh of its own: Cube).
Shape ShapeOf(engine::PrimitiveMesh mesh);
const char* ShapeName(Shape s);

}  // namespace frontend
