/*
 * Generates primitive shapes as indexed triangles with positions, normals and texture coordinates.
 * BuildMesh picks a detail row, runs one generator on an empty MeshData, then passes the result
 * through FixWinding, which sets the triangle order and the bounding radius. The generators
 * append, so those that add several pieces note the vertex count first and index from there. They
 * may emit triangles in either order, but their normals must point outwards, because the final
 * pass orients the faces by them.
 */
#include "frontend/Meshes.h"

#include <algorithm>
#include <cmath>

namespace frontend {
namespace {

using engine::Vector2;
using engine::Vector3;
constexpr float kPi = engine::math::kPi;
// Low counts on purpose: a full map draws thousands of these on a software rasterizer.
// Segments stay a multiple of 4, so round shapes reach their full width on both axes.
struct Detail {
    int segments;
    // Rows of latitude from pole to pole. Must stay even: a lifted Sphere splits at stacks / 2,
    // which has to be the equator.
    int stacks;
};
constexpr Detail kDetails[kDetailLevels] = {{12, 8}, {8, 4}, {4, 2}};

// Normalises the normal here, so callers can pass any length except zero, which would store NaN.
void Add(MeshData& m, Vector3 p, Vector3 n, Vector2 uv) {
    n = glm::normalize(n);
    m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}});
}

Vector3 Pos(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vector3 Nrm(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

void Quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Orders every triangle so its face normal agrees with its vertex normals and drops
// degenerate ones (poles), so no generator has to get the winding right by hand.
void FixWinding(MeshData& m) {
    std::vector<uint32_t> out;
    out.reserve(m.indices.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        Vector3 pa = Pos(m.vertices[a]), pb = Pos(m.vertices[b]), pc = Pos(m.vertices[c]);
        Vector3 face = glm::cross(pb - pa, pc - pa);
        // The cross product's length is twice the triangle's area. Where a ring shrinks to a point
        // at a pole, one of each quad's two triangles has no area and goes here.
        if (glm::length(face) < 1e-7f) continue;
        Vector3 avg = Nrm(m.vertices[a]) + Nrm(m.vertices[b]) + Nrm(m.vertices[c]);
        if (glm::dot(face, avg) < 0) std::swap(b, c);
        out.insert(out.end(), {a, b, c});
    }
    m.indices = std::move(out);
    m.radius = 0;
    // Measured from the origin, not from the middle of the vertices: a cube gives sqrt(0.75),
    // about 0.866.
    for (auto& v : m.vertices) m.radius = std::max(m.radius, glm::length(Pos(v)));
}

void Cube(MeshData& m) {
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // u and v span the face. For the Y faces the up vector is parallel to n and the cross
        // product would be zero, so X stands in.
        Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : glm::cross(Vector3(0, 1, 0), n);
        Vector3 v = glm::cross(n, u);
        auto base = static_cast<uint32_t>(m.vertices.size());
        // Each face has four corners of its own, so flat normals aren't shared across edges. For n
        // = +X, u is -Z and v is +Y, and the first corner is (0.5, -0.5, 0.5).
        Add(m, (n - u - v) * 0.5f, n, {0, 0});
        Add(m, (n + u - v) * 0.5f, n, {1, 0});
        Add(m, (n + u + v) * 0.5f, n, {1, 1});
        Add(m, (n - u + v) * 0.5f, n, {0, 1});
        Quad(m, base, base + 1, base + 2, base + 3);
    }
}

// Rows of rings joined into a band; each ring has d.segments + 1 vertices (a seam).
void Band(MeshData& m, const Detail& d, uint32_t firstRow, int rows) {
    const auto ring = static_cast<uint32_t>(d.segments + 1);
    for (int r = 0; r + 1 < rows; ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(d.segments); ++s) {
            // With 4 segments a ring holds 5 vertices: row 1, segment 2 starts at 7 and makes the
            // quad 7, 8, 13, 12.
            uint32_t a = firstRow + static_cast<uint32_t>(r) * ring + s;
            Quad(m, a, a + 1, a + ring + 1, a + ring);
        }
}

void Ring(MeshData& m, const Detail& d, float y, float radius, float v, float normalY, float normalScale = 1) {
    // Runs to s == segments: the last vertex repeats the first position with u = 1, so the texture
    // doesn't run backwards across the final segment.
    for (int s = 0; s <= d.segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / d.segments;
        Vector3 dir(std::cos(a), 0, std::sin(a));
        Add(m, {dir.x * radius, y, dir.z * radius}, Vector3(dir.x * normalScale, normalY, dir.z * normalScale),
            {static_cast<float>(s) / d.segments, v});
    }
}

// A fan around a centre vertex. The rim gets vertices of its own, since the cap's normal differs
// from the side's at the same points.
void Cap(MeshData& m, const Detail& d, float y, float radius, float ny) {
    auto center = static_cast<uint32_t>(m.vertices.size());
    Add(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    for (int s = 0; s <= d.segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / d.segments;
        Add(m, {std::cos(a) * radius, y, std::sin(a) * radius}, {0, ny, 0},
            {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(d.segments); ++s) m.indices.insert(m.indices.end(), {center, center + 1 + s, center + 2 + s});
}

// A sphere of radius 0.5 whose upper half is lifted by `lift` and lower half lowered by it.
void Sphere(MeshData& m, const Detail& d, float lift) {
    auto first = static_cast<uint32_t>(m.vertices.size());
    int rows = 0;
    auto row = [&](float lat, float offset) {
        float y = std::sin(lat) * 0.5f, r = std::cos(lat) * 0.5f;
        // Maps the full height to 0..1: with lift 0.5 the mesh spans -1 to 1 and the two equator
        // rows get v = 0.25 and 0.75.
        float v = (y + offset + 0.5f + lift) / (1 + 2 * lift);
        Ring(m, d, y + offset, r, v, std::sin(lat), std::cos(lat));
        ++rows;
    };
    if (lift <= 0) {
        for (int i = 0; i <= d.stacks; ++i) row(-kPi / 2 + kPi * static_cast<float>(i) / d.stacks, 0);
    } else {
        // The equator is emitted twice, at -lift and +lift, and Band joins the two rows into the
        // straight wall. With 8 stacks that makes 10 rows.
        for (int i = 0; i <= d.stacks / 2; ++i) row(-kPi / 2 + kPi * static_cast<float>(i) / d.stacks, -lift);
        for (int i = d.stacks / 2; i <= d.stacks; ++i) row(-kPi / 2 + kPi * static_cast<float>(i) / d.stacks, lift);
    }
    Band(m, d, first, rows);
}

void Cylinder(MeshData& m, const Detail& d) {
    auto first = static_cast<uint32_t>(m.vertices.size());
    Ring(m, d, -1, 0.5f, 0, 0);
    Ring(m, d, 1, 0.5f, 1, 0);
    Band(m, d, first, 2);
    Cap(m, d, 1, 0.5f, 1);
    Cap(m, d, -1, 0.5f, -1);
}

void Cone(MeshData& m, const Detail& d) {
    // Side normals lean up by the slope: radius 0.5 over height 1.
    auto first = static_cast<uint32_t>(m.vertices.size());
    Ring(m, d, -0.5f, 0.5f, 0, 0.5f);
    Ring(m, d, 0.5f, 0.0f, 1, 0.5f);  // the apex, once per segment so each face keeps its normal
    Band(m, d, first, 2);
    Cap(m, d, -0.5f, 0.5f, -1);
}

// A cube whose faces are grids, each point pulled onto a box of rounded edges and corners
// (the inner box grown by the radius): edges come out as smooth quarter rounds.
void RoundedBox(MeshData& m, int detail) {
    const float r = kRoundedBoxRadius, inner = 0.5f - r;
    // With r = 0.12 the fine grid is -0.5, -0.44, -0.38, 0.38, 0.44, 0.5; the flat middle needs no
    // points inside it.
    std::vector<float> grid = detail == 0 ? std::vector<float>{-0.5f, -inner - r * 0.5f, -inner, inner, inner + r * 0.5f, 0.5f}
                                          : std::vector<float>{-0.5f, -inner, inner, 0.5f};
    const auto n = static_cast<uint32_t>(grid.size());
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& f : normals) {
        Vector3 u = std::abs(f.y) > 0.5f ? Vector3(1, 0, 0) : glm::cross(Vector3(0, 1, 0), f);
        Vector3 v = glm::cross(f, u);
        auto base = static_cast<uint32_t>(m.vertices.size());
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t i = 0; i < n; ++i) {
                Vector3 p = f * 0.5f + u * grid[i] + v * grid[j];
                Vector3 core = glm::clamp(p, Vector3(-inner), Vector3(inner));
                // Never zero length: along f, p lies at 0.5 and core at 0.38. A cube corner has
                // core (0.38, 0.38, 0.38) and lands near 0.449 on each axis.
                Vector3 out = glm::normalize(p - core);
                Add(m, core + out * r, out, {grid[i] + 0.5f, grid[j] + 0.5f});
            }
        for (uint32_t j = 0; j + 1 < n; ++j)
            for (uint32_t i = 0; i + 1 < n; ++i) {
                uint32_t a = base + j * n + i;
                Quad(m, a, a + 1, a + n + 1, a + n);
            }
    }
}

void Plane(MeshData& m) {
    Add(m, {-5, 0, -5}, {0, 1, 0}, {0, 0});
    Add(m, {5, 0, -5}, {0, 1, 0}, {1, 0});
    Add(m, {5, 0, 5}, {0, 1, 0}, {1, 1});
    Add(m, {-5, 0, 5}, {0, 1, 0}, {0, 1});
    Quad(m, 0, 1, 2, 3);
}

void QuadMesh(MeshData& m) {
    Add(m, {-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0});
    Add(m, {0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0});
    Add(m, {0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1});
    Add(m, {-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1});
    Quad(m, 0, 1, 2, 3);
}

}  // namespace

// An out-of-range detail is clamped for the shapes that use d. RoundedBox takes the level itself
// and has just two grids, so levels 1 and 2 give the same mesh.
MeshData BuildMesh(Shape shape, int detail) {
    MeshData m;
    const Detail& d = kDetails[std::clamp(detail, 0, kDetailLevels - 1)];
    switch (shape) {
        case Shape::Cube: Cube(m); break;
        case Shape::Sphere: Sphere(m, d, 0); break;
        case Shape::Cylinder: Cylinder(m, d); break;
        case Shape::Cone: Cone(m, d); break;
        case Shape::Capsule: Sphere(m, d, 0.5f); break;
        case Shape::Plane: Plane(m); break;
        case Shape::Quad: QuadMesh(m); break;
        case Shape::RoundedBox: RoundedBox(m, detail); break;
        case Shape::Count: Cube(m); break;
    }
    FixWinding(m);
    return m;
}

Shape ShapeOf(engine::PrimitiveMesh mesh) {
    switch (mesh) {
        case engine::PrimitiveMesh::Cube: return Shape::Cube;
        case engine::PrimitiveMesh::Sphere: return Shape::Sphere;
        case engine::PrimitiveMesh::Cylinder: return Shape::Cylinder;
        case engine::PrimitiveMesh::Capsule: return Shape::Capsule;
        case engine::PrimitiveMesh::Plane: return Shape::Plane;
        case engine::PrimitiveMesh::Quad: return Shape::Quad;
        case engine::PrimitiveMesh::Cone: return Shape::Cone;
        case engine::PrimitiveMesh::RoundedBox: return Shape::RoundedBox;
        case engine::PrimitiveMesh::Composite: return Shape::Cube;
    }
    return Shape::Cube;
}

const char* ShapeName(Shape s) {
    // Must keep the order of the enum, whose values index it.
    static const char* names[] = {"Cube", "Sphere", "Cylinder", "Cone", "Capsule", "Plane", "Quad", "RoundedBox"};
    int i = static_cast<int>(s);
    return i >= 0 && i < kShapeCount ? names[i] : "?";
}

}  // namespace frontend
