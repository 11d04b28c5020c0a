/*
 * Registers the renderer and material types and implements index-checked access to a renderer's
 * materials and a line's points. Colour reads and writes go through GetMaterial, so a bad index is
 * logged there and the callers only test for null.
 */
#include "engine/render/Renderer.h"

TY_REGISTER(engine::MeshRenderer);
TY_REGISTER(engine::LineRenderer);
TY_REGISTER(engine::Material);

namespace engine {

const Material* Renderer::GetMaterial(int index) const {
    if (index < 0 || index >= materialCount()) {
        Log::Error("Renderer on '{}': material {} out of range ({} materials)", name(), index,
                   materialCount());
        return nullptr;
    }
    return &materials[static_cast<size_t>(index)];
}

Material* Renderer::GetMaterial(int index) {
    // The range check and its log live in the const overload. The cast gives back the mutability
    // this non-const object already had.
    return const_cast<Material*>(static_cast<const Renderer*>(this)->GetMaterial(index));
}

Material& Renderer::material() {
    if (materials.empty()) materials.emplace_back();
    return materials.front();
}

Color Renderer::GetMaterialColor(int index) const {
    const Material* m = GetMaterial(index);
    return m ? m->color : Color::White();
}

void Renderer::SetMaterialColor(int index, const Color& c) {
    if (Material* m = GetMaterial(index)) m->color = c;
}

void LineRenderer::SetPositionCount(int n) {
    if (n < 0) {
        Log::Error("LineRenderer on '{}': position count {} is negative", name(), n);
        return;
    }
    // Growing repeats the last point, so going from 2 to 4 points adds zero-length segments at the
    // end instead of a jump to the origin. An empty line is filled with zeros.
    points.resize(static_cast<size_t>(n), points.empty() ? Vector3(0) : points.back());
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer on '{}': position {} out of range ({} points)", name(), index,
                   positionCount());
        return;
    }
    points[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer on '{}': position {} out of range ({} points)", name(), index,
                   positionCount());
        return Vector3(0);
    }
    return points[static_cast<size_t>(index)];
}

}  // namespace engine
