#pragma once
// What the front end draws: renderers with materials. The engine only keeps the data; a
// disabled renderer (or one on an inactive object) is hidden.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

namespace engine {
enum class PrimitiveMesh { Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone, RoundedBox, Composite };
}  // namespace engine

TY_ENUM(engine::PrimitiveMesh, {engine::PrimitiveMesh::Cube, "Cube"},
        {engine::PrimitiveMesh::Sphere, "Sphere"}, {engine::PrimitiveMesh::Cylinder, "Cylinder"},
        {engine::PrimitiveMesh::Capsule, "Capsule"}, {engine::PrimitiveMesh::Plane, "Plane"},
        {engine::PrimitiveMesh::Quad, "Quad"}, {engine::PrimitiveMesh::Cone, "Cone"},
        {engine::PrimitiveMesh::RoundedBox, "RoundedBox"}, {engine::PrimitiveMesh::Composite, "Composite"});

namespace engine {

struct Material {
    std::string name;
    Color color = Color::White();
    AssetPath texture;
    Color emission = Color::Black();
    Vector2 textureOffset{0, 0};
    Vector2 textureScale{1, 1};
    static void Describe(TypeBuilder<Material>& t) {
        t.Field("name", &Material::name);
        t.Field("color", &Material::color);
        t.Field("texture", &Material::texture);
        t.Field("emission", &Material::emission);
        t.Field("textureOffset", &Material::textureOffset);
        t.Field("textureScale", &Material::textureScale);
    }
};

class Renderer : public Component {
public:
    std::vector<Material> materials;

    bool isVisible() const { return isActiveAndEnabled(); }
    int materialCount() const { return static_cast<int>(materials.size()); }
    // Checked: an index out of range logs and gives null.
    Material* GetMaterial(int index);
    const Material* GetMaterial(int index) const;
    // The first material, made on first use when the list is empty.
    Material& material();
    // By index, for colour tweens; out of range logs and does nothing (or gives white).
    Color GetMaterialColor(int index) const;
    void SetMaterialColor(int index, const Color& c);

protected:
    template <typename T>
    static void DescribeMaterials(TypeBuilder<T>& t) {
        t.Field("materials", &Renderer::materials);
    }
};

// One part of a composite mesh: a primitive placed inside the object.
struct MeshPart {
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    int material = 0;
    static void Describe(TypeBuilder<MeshPart>& t) {
        t.Field("mesh", &MeshPart::mesh);
        t.Field("position", &MeshPart::position);
        t.Field("rotation", &MeshPart::rotation);
        t.Field("scale", &MeshPart::scale);
        t.Field("material", &MeshPart::material);
    }
};

class MeshRenderer : public Renderer {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    std::vector<MeshPart> parts;  // what a Composite mesh is made of
    bool castShadows = true;
    static void Describe(TypeBuilder<MeshRenderer>& t) {
        DescribeMaterials(t);
        t.Field("mesh", &MeshRenderer::mesh);
        t.Field("parts", &MeshRenderer::parts);
        t.Field("castShadows", &MeshRenderer::castShadows);
    }
};

// A strip through points, `width` wide, its texture scrolled by the first material's offset.
class LineRenderer : public Renderer {
public:
    std::vector<Vector3> points;
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();

    int positionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int n);
    // Checked: out of range logs and does nothing (or gives zero).
    void SetPosition(int index, const Vector3& p);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> p) { points = std::move(p); }
    void SetWidth(float w) { startWidth = endWidth = w; }
    Vector2 textureOffset() const { return materials.empty() ? Vector2(0) : materials.front().textureOffset; }
    void SetTextureOffset(const Vector2& o) { material().textureOffset = o; }

    static void Describe(TypeBuilder<LineRenderer>& t) {
        DescribeMaterials(t);
        t.Field("points", &LineRenderer::points);
        t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
        t.Field("loop", &LineRenderer::loop);
        t.Field("startWidth", &LineRenderer::startWidth);
        t.Field("endWidth", &LineRenderer::endWidth);
        t.Field("startColor", &LineRenderer::startColor);
        t.Field("endColor", &LineRenderer::endColor);
    }
};

}  // namespace engine
