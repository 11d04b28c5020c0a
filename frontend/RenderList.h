#pragma once
// What the 3D pass draws this frame, read from the engine: mesh renderers flattened into
// instances grouped by mesh and texture, culled against the camera and the light; line strips
// and particles as camera-facing triangles. A composite's plain opaque parts are merged into
// one mesh (one instance per renderer), its other parts are one instance each. Pure CPU work,
// so it is tested without a window.
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "frontend/Meshes.h"

namespace frontend {

using engine::Color;
using engine::Matrix4;
using engine::Vector3;
using engine::Vector4;

struct Frustum {
    std::array<Vector4, 6> planes{};  // inward normals: dot(n, p) + d >= 0 inside
    static Frustum FromMatrix(const Matrix4& viewProjection);
    bool IntersectsSphere(const Vector3& center, float radius) const;
};

struct Instance {
    float model[16];
    float color[4];
    float emission[4];
    float uv[4];  // offset xy, scale zw
};
static_assert(sizeof(Instance) == 28 * sizeof(float));

struct Batch {
    Shape shape = Shape::Cube;
    int detail = 0;  // mesh detail level (see BuildMesh)
    int merged = -1;  // a slot of RenderList::merged() drawn instead of the shape
    std::string texture;  // empty: untextured
    bool transparent = false;
    std::vector<Instance> instances;
    std::vector<float> depths;  // per instance, along the view; for ordering
};

// A vertex of a merged mesh: parts differ in material, so each vertex carries its part's colour.
struct ColorVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// A composite's opaque untextured parts baked into one mesh in the renderer's own space, at
// every detail level. Slots are reused once unused for a while: `generation` tells a GPU copy
// that its slot now holds another mesh.
struct MergedMesh {
    std::array<std::vector<ColorVertex>, kDetailLevels> vertices;
    std::array<std::vector<uint32_t>, kDetailLevels> indices;
    float radius = 0;  // about the renderer's origin, in its own space
    Vector3 extent{0};  // half-size of the box about the origin that holds it, in its own space
    float lodRadius = 0;  // the biggest part's bound, which picks the detail level
    bool detailed = false;  // has round parts, so the detail levels differ
    // Only planes (a ground of layered patches): drawn after the other opaque meshes, upper
    // layers first, so the depth test rejects what they and the objects on them cover.
    bool flat = false;
    unsigned generation = 0;
    long lastUsed = 0;  // the Gather that last drew it
};

// Vertices of lines and particles: already in world space.
struct FlatVertex {
    float position[3];
    float color[4];
    float uv[2];
};

struct FlatBatch {
    std::string texture;
    std::vector<FlatVertex> vertices;  // triangles
};

struct ViewSetup {
    Matrix4 viewProjection{1.0f};
    Vector3 cameraPosition{0, 0, 0};
    Vector3 cameraForward{0, 0, 1};
    Matrix4 lightViewProjection{1.0f};
    Vector3 lightDirection{0, 0, 0};  // where the light travels; zero: unknown, every caster in the light's box casts
    bool shadows = true;
    // Only parts within this distance of the camera cast shadows (0: no limit): the shadow
    // map covers no more, and far casters would fill the light's depth range for nothing.
    float shadowDistance = 0;
    // Pixels per world unit at one unit in front of the camera (half the screen height over
    // tan of half the field of view); parts that come out smaller than `lodPixels` across
    // use coarser meshes, a third of it the coarsest. 0 keeps every part detailed.
    float pixelsPerUnit = 0;
    float lodPixels = 60;
    // The light's box is fixed to the world (see KeptShadow): casters that stood still for a
    // while go to `staticCasters()` wherever the camera is; only moving ones are tested
    // against the view and go to `shadowBatches()`.
    bool fixedShadowBox = false;
};

// A caster of the kept shadow map, named by its renderer (and part) so frames can be compared.
struct StaticCaster {
    uint64_t key;
    Shape shape;
    int merged;
    unsigned generation;  // of the merged slot
    int detail;
    float model[16];
    Vector3 center;
    float radius;
    bool operator==(const StaticCaster& o) const {
        return key == o.key && shape == o.shape && merged == o.merged && generation == o.generation &&
               detail == o.detail && std::memcmp(model, o.model, sizeof model) == 0;
    }
};

struct RenderStats {
    int renderers = 0;  // visible mesh renderers seen
    int instances = 0;  // drawn in the colour pass
    int culled = 0;     // parts outside the camera's frustum
    int shadowInstances = 0;
    int shadowSkipped = 0;  // casters whose shadow falls nowhere in view
    int coarse = 0;  // drawn with the coarse meshes
    int batches = 0;
    int merged = 0;  // composites drawn as one merged mesh
    int staticCasters = 0;  // casters that stood still (fixed light box only)
};

class RenderList {
public:
    void Gather(engine::Engine& engine, const ViewSetup& view);

    const std::vector<Batch>& batches() const { return batches_; }
    const std::vector<Batch>& shadowBatches() const { return shadowBatches_; }
    const std::vector<FlatBatch>& flats() const { return flats_; }
    const std::vector<MergedMesh>& merged() const { return merged_; }
    const RenderStats& stats() const { return stats_; }
    // With a fixed light box: every still caster, sorted by key, whatever the view.
    const std::vector<StaticCaster>& staticCasters() const { return static_; }
    // Lowest and highest points of what is in view (infinite when nothing is).
    float viewFloor() const { return viewFloor_; }
    float viewCeiling() const { return viewCeiling_; }
    // A renderer whose pose changed within this many frames casts as a moving one.
    static constexpr long kSettleFrames = 90;

    // At most this many merged meshes are kept; past it, composites nobody drew lately give
    // their slot up, and while every slot is in use new ones draw part by part.
    static constexpr size_t kMaxMerged = 512;

private:
    Batch& BatchFor(std::vector<Batch>& list, Shape s, int detail, const std::string& tex, bool transparent,
                    int merged = -1);
    struct Caster {
        Shape shape;
        int merged;
        int detail;
        float model[16];
        Vector3 center;
        float radius;
        float halfHeight;  // of its box, up from the centre
    };
    void AddCasters(const Frustum& camera, const ViewSetup& view, float floor);
    struct MergePart {
        const engine::MeshPart* part;
        const engine::Material* material;
    };
    // The merged mesh of these parts, made if new; -1 when every slot is in use.
    int MergedFor(const std::vector<MergePart>& parts);
    void Order();
    void AddLine(const engine::LineRenderer& line, const ViewSetup& view);
    void AddParticles(engine::Engine& engine, const ViewSetup& view);
    FlatBatch& FlatFor(const std::string& tex);

    std::vector<Batch> batches_;
    std::vector<Batch> shadowBatches_;
    std::vector<FlatBatch> flats_;
    RenderStats stats_;
    std::array<float, kShapeCount> radius_{};
    std::array<Vector3, kShapeCount> extent_{};  // half-size of each shape's box about its origin
    bool meshesBuilt_ = false;
    std::set<int> warned_;  // renderers already warned about, so a bad one logs once
    std::vector<MergedMesh> merged_;
    std::vector<std::string> mergedKeys_;  // per slot
    std::unordered_map<std::string, int> mergedIndex_;
    std::string key_;  // scratch
    std::vector<MergePart> mergeParts_;  // scratch
    std::vector<size_t> order_;          // scratch: a merged mesh's parts in drawing order
    std::vector<Caster> casters_;        // scratch: shadow casters before the view's test
    std::array<std::array<MeshData, kDetailLevels>, kShapeCount> prims_;
    long gathers_ = 0;
    // When each renderer last moved, by its world change stamp.
    struct Motion {
        uint64_t stamp = 0;
        long moved = 0;
        long seen = 0;
    };
    bool Moving(const engine::MeshRenderer& r);
    // Copies a renderer's still casters from the last frame; false when it had none or a
    // merged slot of them changed hands.
    bool ReuseStatic(uint64_t keyBase);
    std::vector<StaticCaster> lastStatic_;
    std::unordered_map<int, Motion> motion_;
    std::vector<StaticCaster> static_;
    float viewFloor_ = 0, viewCeiling_ = 0;
};

// The shadow map of a light box fixed to the world: still casters are drawn once into a kept
// map, and again only where one of them was added, removed or changed; moving casters are
// drawn each frame over a copy of the part of it the view needs.
class KeptShadow {
public:
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // texels, ends exclusive
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    };
    // Fits the box around the casters when it doesn't hold them yet (a texel of `texel`
    // light-space units, at most `maxSize` texels a side), then returns the part of the kept
    // map to draw again: all of it after a refit or a first call, empty when nothing changed.
    Rect Update(const std::vector<StaticCaster>& casters, const Vector3& lightDirection, float texel, int maxSize);
    // The casters' texel rectangle, one texel wider all round, clipped to the map.
    Rect RectOf(const Vector3& center, float radius) const;
    // The texels that show points of the world box from `lo` to `hi` seen by this frustum
    // (given by its eight corners), clipped to the map.
    Rect ViewRect(const std::array<Vector3, 8>& corners, float lo, float hi) const;
    // The light's transform for a sub-rectangle of the map (all of it: the kept map's own).
    Matrix4 LightFor(const Rect& r) const;
    const Matrix4& light() const { return light_; }
    int width() const { return width_; }
    int height() const { return height_; }
    float depthRange() const { return max_.z - min_.z; }
    bool fitted() const { return width_ > 0; }
    void Invalidate() {
        casters_.clear();
        width_ = height_ = 0;
    }
    // Margin about the casters when the box is fitted: loose pieces may settle off the stacks.
    static constexpr float kMargin = 6;
    // Casters bigger than this (ground, water) don't size the box; they are clipped to it.
    static constexpr float kSizingRadius = 40;
    // Depth past the farthest caster: ground that casts nothing still takes shadows.
    static constexpr float kReceiverDepth = 30;

private:
    bool Holds(const StaticCaster& c) const;
    void Fit(const std::vector<StaticCaster>& casters, float texel, int maxSize);
    Rect Texels(float x0, float y0, float x1, float y1) const;  // light-view extent to texels
    std::vector<StaticCaster> casters_;  // as last drawn
    Matrix4 lightView_{1.0f}, light_{1.0f};
    Vector3 min_{0}, max_{0};  // the box in light-view space
    Vector3 dir_{0};
    float texel_ = 0;
    int width_ = 0, height_ = 0;
};

// Keeps the shadow map between frames: it is drawn again only when the light's transform or
// a caster (its mesh, detail level or pose) differs from what the map last got, so a still
// view with nothing moving in it skips the whole shadow pass.
class ShadowCache {
public:
    // True when the map must be drawn for these casters (`merged` is the list whose slots
    // merged casters name); the casters are then taken as drawn.
    bool NeedsRedraw(const std::vector<Batch>& casters, const std::vector<MergedMesh>& merged,
                     const Matrix4& lightViewProjection);
    // The map's contents are gone or unknown (a new texture): the next frame draws it.
    void Invalidate() { valid_ = false; }

private:
    struct Key {
        Shape shape;
        int merged;
        unsigned generation;  // of the merged slot, which may have been given another mesh
        int detail;
        size_t count;
        bool operator==(const Key&) const = default;
    };
    bool valid_ = false;
    Matrix4 light_{1.0f};
    std::vector<Key> keys_, scratchKeys_;
    std::vector<float> models_, scratchModels_;
};

// The light's looking direction as a view transform (no projection).
Matrix4 LightView(const Vector3& lightDirection);
// Half the size of the light's box that holds the view up to `distance` (see FitShadowMatrix).
float ShadowRadius(float fovYDeg, float aspect, float nearPlane, float distance);
// The depth range of FitShadowMatrix's box of that half-size.
float ShadowDepthRange(float radius);

// The light's view and projection around the camera's frustum from its near plane out to
// `distance`; `lightDirection` is where the light travels. Snapped to whole texels of a map
// of `resolution` so shadows don't shimmer while the camera moves.
Matrix4 FitShadowMatrix(const Vector3& cameraPosition, const engine::Quaternion& cameraRotation, float fovYDeg,
                        float aspect, float nearPlane, float distance, const Vector3& lightDirection, int resolution);

}  // namespace frontend
