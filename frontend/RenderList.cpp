/*
 * Collects what the scene draws in one frame and works out the shadow projections.
 * RenderList::Gather culls renderers, picks detail levels, merges plain composite parts and fills
 * instance batches, then adds lines and particles as loose triangles. Casters standing still under
 * a fixed shadow box enter a list sorted by key, the form in which KeptShadow::Update compares two
 * lists to find the texels to redraw. Other casters wait until the lowest visible point is known
 * and AddCasters can drop some. A merged mesh's generation number tells ReuseStatic and
 * ShadowCache that its slot was rebuilt.
 */
#include "frontend/RenderList.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <algorithm>
#include <set>

#include "engine/render/ParticleSystem.h"

namespace frontend {

using engine::Quaternion;
using engine::Vector2;

// The planes come from clip space's -w <= x, y, z <= w: each is row 3 plus or minus another row.
// glm stores columns, so a row is gathered across them. A point is inside where dot(normal, p) + w
// >= 0.
Frustum Frustum::FromMatrix(const Matrix4& m) {
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vector4& p : f.planes) {
        // Unit normals turn that sum into a distance, which IntersectsSphere compares with a
        // radius.
        float len = glm::length(Vector3(p));
        if (len > 1e-12f) p /= len;
    }
    return f;
}

// Errs towards visible: a sphere beyond a frustum corner can pass every plane test and still be
// outside.
bool Frustum::IntersectsSphere(const Vector3& c, float radius) const {
    for (const Vector4& p : planes)
        if (glm::dot(Vector3(p), c) + p.w < -radius) return false;
    return true;
}

namespace {

void Store(float* out, const Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// The columns' lengths are the axis scales. Taking the longest keeps a scaled bounding sphere
// large enough: scale (1, 3, 2) triples it.
float MaxScale(const Matrix4& m) {
    return std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

Matrix4 PartMatrix(const engine::MeshPart& p) {
    return glm::translate(Matrix4(1.0f), p.position) * glm::mat4_cast(glm::normalize(p.rotation)) *
           glm::scale(Matrix4(1.0f), p.scale);
}

// NaN makes these comparisons false, so IntersectsSphere would report such an object as visible;
// Gather filters with this first.
bool Finite(const Matrix4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

}  // namespace

// A linear search, then a new batch at the end. The reference holds until the list next grows, so
// callers fill their instance at once.
Batch& RenderList::BatchFor(std::vector<Batch>& list, Shape s, int detail, const std::string& tex, bool transparent,
                            int merged) {
    for (Batch& b : list)
        if (b.merged == merged && b.shape == s && b.detail == detail && b.transparent == transparent && b.texture == tex)
            return b;
    Batch& b = list.emplace_back();
    b.shape = s;
    b.detail = detail;
    b.merged = merged;
    b.texture = tex;
    b.transparent = transparent;
    return b;
}

namespace {
// Flat shapes look the same at every detail level.
bool HasDetail(Shape s) { return s != Shape::Cube && s != Shape::Plane && s != Shape::Quad; }

// Parts that can share one mesh: drawn by the opaque untextured pass, so only their colour differs.
bool Mergeable(const engine::Material& m) { return m.texture.empty() && m.color.a >= 0.999f; }

void PutKey(std::string& key, const float* f, size_t n) { key.append(reinterpret_cast<const char*>(f), n * sizeof(float)); }
}  // namespace

// Returns the cache slot of a mesh holding the given parts, built now if needed, or -1 when the
// cache is full of recently drawn ones; the caller then draws the parts singly. prims_ and radius_
// must be filled before.
int RenderList::MergedFor(const std::vector<MergePart>& parts) {
    key_.clear();
    for (const MergePart& mp : parts) {
        const engine::MeshPart& p = *mp.part;
        // What gets baked into the vertices belongs in the key; emission stays out, because the
        // instance carries it. A fixed 14 floats per part keep different part lists from running
        // together.
        const float head[] = {static_cast<float>(p.mesh), p.position.x, p.position.y, p.position.z,
                              p.rotation.w, p.rotation.x, p.rotation.y, p.rotation.z,
                              p.scale.x, p.scale.y, p.scale.z,
                              mp.material->color.r, mp.material->color.g, mp.material->color.b};
        PutKey(key_, head, std::size(head));
    }
    if (auto it = mergedIndex_.find(key_); it != mergedIndex_.end()) {
        merged_[static_cast<size_t>(it->second)].lastUsed = gathers_;
        return it->second;
    }
    // A new slot, or the one drawn longest ago if none was drawn for a second or so (a
    // composite whose colours keep changing would otherwise fill the cache).
    int slot = -1;
    if (merged_.size() < kMaxMerged) {
        slot = static_cast<int>(merged_.size());
        merged_.emplace_back();
        mergedKeys_.emplace_back();
    } else {
        // Starting from this age sets the limit: at gather 500 a slot qualifies only if it was
        // last used before 440.
        long oldest = gathers_ - 60;
        for (size_t i = 0; i < merged_.size(); ++i)
            if (merged_[i].lastUsed < oldest) {
                oldest = merged_[i].lastUsed;
                slot = static_cast<int>(i);
            }
        if (slot < 0) return -1;
        // The old key must go, or its composite would find this slot and draw someone else's mesh.
        mergedIndex_.erase(mergedKeys_[static_cast<size_t>(slot)]);
    }
    MergedMesh& mm = merged_[static_cast<size_t>(slot)];
    mm.radius = 0;
    mm.extent = Vector3(0);
    mm.lodRadius = 0;
    mm.detailed = false;
    mm.flat = std::all_of(parts.begin(), parts.end(),
                          [](const MergePart& mp) { return mp.part->mesh == engine::PrimitiveMesh::Plane; });
    // Layers of a flat mesh top down: each lower one then fails the depth test where covered.
    // (Where two touch, the first drawn wins as the later one did: the upper layer.)
    order_.resize(parts.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    if (mm.flat)
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return parts[a].part->position.y > parts[b].part->position.y; });
    // Detail as its biggest part would have picked on its own.
    for (const MergePart& mp : parts) {
        const engine::Vector3& sc = mp.part->scale;
        // A sphere (radius 0.5) scaled by (1, 4, 2) counts as 2. The part's offset stays out, so a
        // wide cluster of small parts isn't taken for a large one.
        mm.lodRadius = std::max(mm.lodRadius, radius_[static_cast<size_t>(ShapeOf(mp.part->mesh))] *
                                                  std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)}));
    }
    mm.lastUsed = gathers_;
    // Marks the contents as changed for those who remember the slot number: the static casters and
    // ShadowCache.
    ++mm.generation;
    for (int d = 0; d < kDetailLevels; ++d) {
        auto& verts = mm.vertices[static_cast<size_t>(d)];
        auto& idx = mm.indices[static_cast<size_t>(d)];
        verts.clear();
        idx.clear();
        for (size_t k : order_) {
            const MergePart& mp = parts[k];
            const Shape shape = ShapeOf(mp.part->mesh);
            mm.detailed = mm.detailed || HasDetail(shape);
            const MeshData& src = prims_[static_cast<size_t>(shape)][static_cast<size_t>(d)];
            const Matrix4 m = PartMatrix(*mp.part);
            const glm::mat3 linear(m);
            // The inverse transpose keeps normals perpendicular to the surface under uneven scale,
            // where the plain matrix would tilt them.
            const glm::mat3 normals = glm::transpose(glm::inverse(linear));
            // A mirrored part keeps its faces outward.
            const bool mirrored = glm::determinant(linear) < 0;
            const auto base = static_cast<uint32_t>(verts.size());
            const Color& c = mp.material->color;
            for (const MeshVertex& v : src.vertices) {
                Vector3 pos(m * Vector4(v.position[0], v.position[1], v.position[2], 1));
                Vector3 n = normals * Vector3(v.normal[0], v.normal[1], v.normal[2]);
                float len = glm::length(n);
                if (len > 1e-12f) n /= len;
                verts.push_back({{pos.x, pos.y, pos.z}, {n.x, n.y, n.z}, {v.uv[0], v.uv[1]}, {c.r, c.g, c.b, 1}});
                mm.radius = std::max(mm.radius, glm::length(pos));
                mm.extent = glm::max(mm.extent, glm::abs(pos));
            }
            for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
                uint32_t a = src.indices[i], b = src.indices[i + 1], e = src.indices[i + 2];
                if (mirrored) std::swap(b, e);
                idx.insert(idx.end(), {base + a, base + b, base + e});
            }
        }
    }
    mergedKeys_[static_cast<size_t>(slot)] = key_;
    mergedIndex_.emplace(key_, slot);
    return slot;
}

// Opaque parts near to far, so hidden pixels fail the depth test before shading: within a
// batch by instance, across batches by their nearest instance; the big flat ground (planes,
// flat merged meshes) last of all. See-through parts far to near, so they blend right; their
// batches keep their order, after the other opaque ones.
void RenderList::Order() {
    std::vector<size_t> idx;
    std::vector<Instance> sorted;
    std::vector<float> depths;
    for (Batch& b : batches_) {
        idx.resize(b.instances.size());
        // Sorts indices rather than instances, so instances and depths can be rearranged by the
        // same order and stay paired.
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
        if (b.transparent)
            std::sort(idx.begin(), idx.end(), [&](size_t x, size_t y) { return b.depths[x] > b.depths[y]; });
        else
            std::sort(idx.begin(), idx.end(), [&](size_t x, size_t y) { return b.depths[x] < b.depths[y]; });
        sorted.clear();
        depths.clear();
        for (size_t i : idx) {
            sorted.push_back(b.instances[i]);
            depths.push_back(b.depths[i]);
        }
        b.instances.swap(sorted);
        b.depths.swap(depths);
    }
    auto opaqueEnd = std::stable_partition(batches_.begin(), batches_.end(), [](const Batch& b) { return !b.transparent; });
    // After the sort above, depths.front() is the nearest instance. It needs non-empty batches, so
    // Gather erases the empty ones first.
    std::stable_sort(batches_.begin(), opaqueEnd,
                     [](const Batch& a, const Batch& b) { return a.depths.front() < b.depths.front(); });
    // The ground at the very end (the colour pass draws opaque batches before see-through ones).
    std::stable_partition(batches_.begin(), batches_.end(), [&](const Batch& b) {
        if (b.merged >= 0) return static_cast<size_t>(b.merged) >= merged_.size() || !merged_[static_cast<size_t>(b.merged)].flat;
        return b.shape != Shape::Plane;
    });
}

FlatBatch& RenderList::FlatFor(const std::string& tex) {
    for (FlatBatch& b : flats_)
        if (b.texture == tex) return b;
    flats_.push_back({tex, {}});
    return flats_.back();
}

// Each call counts as one frame for the ages kept in motion_ and merged_. It resets the lists,
// walks the renderers, then does what needs the finished walk: the waiting casters, the sort of
// the static list, lines and particles, and last the batch order. Camera and shadow culling are
// separate, since something outside the view can still throw a shadow into it.
void RenderList::Gather(engine::Engine& engine, const ViewSetup& view) {
    if (!meshesBuilt_) {
        for (int i = 0; i < kShapeCount; ++i)
            for (int d = 0; d < kDetailLevels; ++d)
                prims_[static_cast<size_t>(i)][static_cast<size_t>(d)] = BuildMesh(static_cast<Shape>(i), d);
        for (size_t i = 0; i < static_cast<size_t>(kShapeCount); ++i) {
            radius_[i] = prims_[i][0].radius;
            extent_[i] = Vector3(0);
            for (const MeshVertex& v : prims_[i][0].vertices)
                extent_[i] = glm::max(extent_[i], glm::abs(Vector3(v.position[0], v.position[1], v.position[2])));
        }
        meshesBuilt_ = true;
    }
    ++gathers_;
    for (Batch& b : batches_) {
        b.instances.clear();
        b.depths.clear();
    }
    for (Batch& b : shadowBatches_) b.instances.clear();
    for (FlatBatch& f : flats_) f.vertices.clear();
    stats_ = {};

    Frustum camera = Frustum::FromMatrix(view.viewProjection);
    Vector3 forward = glm::length(view.cameraForward) > 1e-6f ? glm::normalize(view.cameraForward) : Vector3(0, 0, 1);
    Frustum light = Frustum::FromMatrix(view.lightViewProjection);
    static const engine::Material kDefault;
    engine::Material plain;  // a merged mesh's instance: its parts' colours are in the mesh

    casters_.clear();
    // Last frame's list, already sorted, moves over for ReuseStatic; the new one starts empty in
    // the older buffer.
    static_.swap(lastStatic_);
    static_.clear();
    float floor = std::numeric_limits<float>::infinity();  // the lowest point of anything in view
    float ceiling = -std::numeric_limits<float>::infinity();
    // Forget renderers gone for a while (pools hand the same ones out again).
    if (gathers_ % 600 == 0) std::erase_if(motion_, [&](const auto& e) { return e.second.seen < gathers_ - 600; });
    // A distance of 0 or less sets no limit. The radius counts: a centre 50 away with radius 5
    // still casts at distance 45.
    auto nearCamera = [&](const Vector3& center, float radius) {
        return view.shadowDistance <= 0 || glm::length(center - view.cameraPosition) - radius <= view.shadowDistance;
    };
    for (engine::MeshRenderer* r : engine.FindObjectsOfType<engine::MeshRenderer>()) {
        if (!r->isVisible()) continue;
        ++stats_.renderers;
        Matrix4 world = r->transform()->localToWorldMatrix();
        if (!Finite(world)) continue;
        const bool composite = r->mesh == engine::PrimitiveMesh::Composite;
        // Moving is called only when the answer matters, as it also records the renderer as seen.
        // Without a fixed shadow box both flags are false and the caster is judged afresh each
        // frame.
        const bool moving = view.fixedShadowBox && r->castShadows && view.shadows && Moving(*r);
        const bool still = view.fixedShadowBox && r->castShadows && view.shadows && !moving;
        // The ID fills the bits above the low 16, which are left to the ordinal: ID 3 gives
        // 196608, its second emitted part 196609. Once sorted, a renderer's entries therefore lie
        // next to each other.
        const uint64_t keyBase = static_cast<uint64_t>(static_cast<uint32_t>(r->GetInstanceID())) << 16;
        uint64_t ordinal = 0;
        // The whole renderer first: out of view and casting nothing here, its parts are
        // never looked at (neither pass gets them).
        {
            // For a composite, the farthest reach of its parts: a unit cube 2 from the origin
            // reaches 2 + 0.866.
            float bound = composite ? 0 : radius_[static_cast<size_t>(ShapeOf(r->mesh))];
            if (composite)
                for (const engine::MeshPart& p : r->parts)
                    if (p.mesh != engine::PrimitiveMesh::Composite)
                        bound = std::max(bound, glm::length(p.position) + radius_[static_cast<size_t>(ShapeOf(p.mesh))] *
                                                                              std::max({std::abs(p.scale.x), std::abs(p.scale.y),
                                                                                        std::abs(p.scale.z)}));
            const Vector3 center(world[3]);
            const float radius = bound * MaxScale(world);
            // A still caster counts wherever it stands, as its map doesn't follow the view. A
            // moving one under a fixed box skips the light test but not the distance test.
            const bool casts = still || (view.shadows && r->castShadows &&
                                         (view.fixedShadowBox || light.IntersectsSphere(center, radius)) &&
                                         nearCamera(center, radius));
            const bool inView = camera.IntersectsSphere(center, radius);
            if (!casts && !inView) {
                stats_.culled += composite ? static_cast<int>(r->parts.size()) : 1;
                continue;
            }
            // Still and out of view: its casters are as the last frame had them.
            if (still && !inView && ReuseStatic(keyBase)) {
                stats_.culled += composite ? static_cast<int>(r->parts.size()) : 1;
                continue;
            }
        }
        // `merged` >= 0: that merged mesh, `meshRadius` its bound; else the shape's own mesh.
        // `lodRadius` is the size that picks the detail level.
        auto emit = [&](Shape shape, int merged, float meshRadius, const Vector3& extent, float lodRadius, bool detailed,
                        const Matrix4& m, const engine::Material& mat, int parts) {
            // Fully clear parts blend to nothing and cast nothing: skip them.
            if (mat.color.a <= 0) return;
            Vector3 center(m[3]);
            float radius = meshRadius * MaxScale(m);
            bool transparent = mat.color.a < 0.999f;
            // Distance along the view direction, not straight to the camera; negative behind it.
            float depth = glm::dot(center - view.cameraPosition, forward);
            // Size on screen picks the mesh: full detail when big, fewer segments when small.
            int detail = 0;
            if (detailed && view.pixelsPerUnit > 0) {
                // The diameter in pixels: lodRadius 0.5 at scale 1, 800 pixels per unit and depth
                // 10 give 80. With lodPixels 60, level 1 starts below 60 and level 2 below 20. The
                // lower limit on depth avoids dividing by zero or a negative value.
                float pixels = lodRadius * MaxScale(m) * 2 * view.pixelsPerUnit / std::max(depth, 0.01f);
                detail = pixels >= view.lodPixels ? 0 : pixels >= view.lodPixels / 3 ? 1 : 2;
            }
            // Its box's height about the centre: a wide flat ground reaches no lower or higher than itself.
            const float halfHeight =
                std::min(std::abs(m[0].y) * extent.x + std::abs(m[1].y) * extent.y + std::abs(m[2].y) * extent.z, radius);
            if (camera.IntersectsSphere(center, radius)) {
                floor = std::min(floor, center.y - halfHeight);
                ceiling = std::max(ceiling, center.y + halfHeight);
                if (detail > 0) ++stats_.coarse;
                if (merged >= 0) ++stats_.merged;
                Batch& b = BatchFor(batches_, shape, detail, mat.texture.path, transparent, merged);
                b.depths.push_back(depth);
                Instance& in = b.instances.emplace_back();
                std::memcpy(in.model, &m[0][0], sizeof in.model);
                Store(in.color, mat.color);
                Store(in.emission, mat.emission);
                in.uv[0] = mat.textureOffset.x;
                in.uv[1] = mat.textureOffset.y;
                in.uv[2] = mat.textureScale.x;
                in.uv[3] = mat.textureScale.y;
                ++stats_.instances;
            } else {
                stats_.culled += parts;
            }
            // Advances for each part that gets here, caster or not, so a part turning partly
            // see-through doesn't shift the others' keys.
            const uint64_t key = keyBase | ordinal++;
            if (still && !transparent) {
                // Drawn whatever the view, so one detail level: the kept map then stays as it is.
                const unsigned generation =
                    merged >= 0 ? merged_[static_cast<size_t>(merged)].generation : 0;
                StaticCaster& c = static_.emplace_back(
                    StaticCaster{key, shape, merged, generation, detailed ? 1 : 0, {}, center, radius});
                std::memcpy(c.model, &m[0][0], sizeof c.model);
                ++stats_.staticCasters;
            } else if (view.shadows && r->castShadows && !transparent && !still &&
                       (view.fixedShadowBox || light.IntersectsSphere(center, radius)) && nearCamera(center, radius)) {
                // The shadow map is coarser than the screen: one step coarser meshes do.
                int coarse = detailed ? std::min(detail + 1, kDetailLevels - 1) : 0;
                // Held back instead of batched now: AddCasters needs the floor of everything in
                // view, which any later renderer may still lower.
                Caster& c = casters_.emplace_back(Caster{shape, merged, coarse, {}, center, radius, halfHeight});
                std::memcpy(c.model, &m[0][0], sizeof c.model);
            }
        };
        auto emitShape = [&](Shape shape, const Matrix4& m, const engine::Material& mat) {
            const float radius = radius_[static_cast<size_t>(shape)];
            emit(shape, -1, radius, extent_[static_cast<size_t>(shape)], radius, HasDetail(shape), m, mat, 1);
        };
        if (!composite) {
            emitShape(ShapeOf(r->mesh), world, r->materials.empty() ? kDefault : r->materials.front());
            continue;
        }
        // warned_ is shared with the bad-index warning below, so a renderer is reported once in
        // total, not every frame.
        if (r->parts.empty() && warned_.insert(r->GetInstanceID()).second)
            engine::Log::Warning("MeshRenderer '{}': composite mesh without parts draws nothing", r->name());
        // Plain opaque parts glowing alike become one mesh; the rest are drawn one by one.
        mergeParts_.clear();
        // The first mergeable part sets the emission for the group, as a merged mesh has one
        // instance and so one emission. Parts that glow differently are drawn alone.
        const engine::Material* glow = nullptr;
        for (const engine::MeshPart& p : r->parts) {
            if (p.mesh == engine::PrimitiveMesh::Composite) continue;  // parts don't nest
            int index = r->materials.empty() ? 0 : p.material;
            const engine::Material* mat = &kDefault;  // no material (or a bad part index) draws white
            if (!r->materials.empty() && (index < 0 || index >= r->materialCount())) {
                if (warned_.insert(r->GetInstanceID()).second)
                    engine::Log::Warning("MeshRenderer '{}': part material {} out of range, drawn white", r->name(),
                                         index);
            } else if (!r->materials.empty()) {
                mat = &r->materials[static_cast<size_t>(index)];
            }
            if (Mergeable(*mat) && (!glow || glow->emission == mat->emission)) {
                if (!glow) glow = mat;
                mergeParts_.push_back({&p, mat});
                continue;
            }
            emitShape(ShapeOf(p.mesh), world * PartMatrix(p), *mat);
        }
        // A single part gains nothing from a merge. On -1 the parts still get drawn, one by one
        // below.
        int slot = mergeParts_.size() >= 2 ? MergedFor(mergeParts_) : -1;
        if (slot >= 0) {
            const MergedMesh& mm = merged_[static_cast<size_t>(slot)];
            plain.emission = glow->emission;
            emit(Shape::Cube, slot, mm.radius, mm.extent, mm.lodRadius, mm.detailed, world, plain,
                 static_cast<int>(mergeParts_.size()));
        } else {
            for (const MergePart& mp : mergeParts_) emitShape(ShapeOf(mp.part->mesh), world * PartMatrix(*mp.part), *mp.material);
        }
    }

    AddCasters(camera, view, floor);
    // ReuseStatic's binary search next frame and KeptShadow's side-by-side walk depend on this
    // order; the entries were appended in the order renderers came.
    std::sort(static_.begin(), static_.end(), [](const StaticCaster& a, const StaticCaster& b) { return a.key < b.key; });
    viewFloor_ = floor;
    viewCeiling_ = ceiling;

    for (engine::LineRenderer* l : engine.FindObjectsOfType<engine::LineRenderer>())
        if (l->isVisible() && l->positionCount() >= 2) AddLine(*l, view);
    AddParticles(engine, view);

    // Must come before Order, which reads each opaque batch's first depth.
    std::erase_if(batches_, [](const Batch& b) { return b.instances.empty(); });
    Order();
    std::erase_if(shadowBatches_, [](const Batch& b) { return b.instances.empty(); });
    std::erase_if(flats_, [](const FlatBatch& b) { return b.vertices.empty(); });
    stats_.batches = static_cast<int>(batches_.size());
}

// Copies a renderer's casters from the last frame. It checks the whole run first and copies only
// then, so a false leaves static_ untouched and the caller can gather the parts anew without
// duplicates. False also means there was nothing to copy.
bool RenderList::ReuseStatic(uint64_t keyBase) {
    auto it = std::lower_bound(lastStatic_.begin(), lastStatic_.end(), keyBase,
                               [](const StaticCaster& c, uint64_t k) { return c.key < k; });
    auto end = it;
    while (end != lastStatic_.end() && (end->key >> 16) == (keyBase >> 16)) {
        // A merged mesh whose slot went to another composite must be looked at again.
        if (end->merged >= 0 && (static_cast<size_t>(end->merged) >= merged_.size() ||
                                 merged_[static_cast<size_t>(end->merged)].generation != end->generation))
            return false;
        ++end;
    }
    if (it == end) return false;
    for (auto c = it; c != end; ++c) {
        // Counts as drawn, or the slot could be handed to another composite while its shadow is
        // still in use.
        if (c->merged >= 0) merged_[static_cast<size_t>(c->merged)].lastUsed = gathers_;
        static_.push_back(*c);
        ++stats_.staticCasters;
    }
    return true;
}

// Expects a call in every gather, since a gap in `seen` counts as movement. Apart from what the
// first gather finds, a renderer is still only after kSettleFrames gathers without a change, so a
// brief pause doesn't move it into the static list.
bool RenderList::Moving(const engine::MeshRenderer& r) {
    // The stamp moves only on a real change: transforms ignore a pose written again unchanged.
    const uint64_t stamp = r.transform()->worldChangeStamp();
    auto [it, added] = motion_.try_emplace(r.GetInstanceID());
    Motion& m = it->second;
    // What the first frame finds stands still; what turns up later (spawned, taken from a
    // pool) moves until it has rested a while.
    if (added) m = {stamp, gathers_ <= 1 ? -kSettleFrames : gathers_, gathers_};
    else if (m.seen < gathers_ - 1 || stamp != m.stamp) m.moved = gathers_;
    m.stamp = stamp;
    m.seen = gathers_;
    return gathers_ - m.moved < kSettleFrames;
}

// A caster's shadow runs from it along the light down to the lowest thing in view at most;
// one whose whole shadow stays outside the view changes no pixel, so the map goes without it.
void RenderList::AddCasters(const Frustum& camera, const ViewSetup& view, float floor) {
    const float len = glm::length(view.lightDirection);
    // A zero vector fails the slope test below, so an unknown direction keeps all casters.
    const Vector3 dir = len > 1e-6f ? view.lightDirection / len : Vector3(0);
    // Light along the ground (or unknown): shadows reach anywhere.
    const bool sweep = dir.y < -0.05f && std::isfinite(floor);
    for (const Caster& c : casters_) {
        if (sweep) {
            // Nothing in view is lower than its top (the ground itself): its shadow falls on nothing.
            const float top = c.center.y + c.halfHeight;
            if (top <= floor + 1e-3f) {
                ++stats_.shadowSkipped;
                continue;
            }
            // How far along the light the shadow falls: a top 10 above the floor and dir.y = -0.5
            // give 20 units. The limit of -0.05 on dir.y keeps the divisor away from zero.
            const float reach = (top - floor) / -dir.y;
            const Vector3 end = c.center + dir * reach;
            bool outside = false;
            for (const Vector4& p : camera.planes) {
                const Vector3 n(p);
                // The sphere swept from centre to end is convex, so if both end spheres lie beyond
                // one plane, all between do too. Being beyond two different planes proves nothing,
                // hence one plane at a time.
                if (glm::dot(n, c.center) + p.w < -c.radius && glm::dot(n, end) + p.w < -c.radius) {
                    outside = true;
                    break;
                }
            }
            if (outside) {
                ++stats_.shadowSkipped;
                continue;
            }
        }
        // Texture and transparency are fixed, so shadow batches split by mesh and detail alone.
        // Depths stay empty: Order doesn't touch this list.
        Instance& in = BatchFor(shadowBatches_, c.shape, c.detail, "", false, c.merged).instances.emplace_back();
        std::memcpy(in.model, c.model, sizeof in.model);
        ++stats_.shadowInstances;
    }
}

namespace {
void Tri(std::vector<FlatVertex>& out, const FlatVertex& a, const FlatVertex& b, const FlatVertex& c) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}
FlatVertex Vert(const Vector3& p, const Color& c, Vector2 uv) {
    return {{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}, {uv.x, uv.y}};
}
Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// Turns the polyline into a ribbon facing the camera: each point is widened to a left and a right
// edge, and neighbouring segments share them, so they join without gaps. front() and back() below
// need a non-empty line; Gather lets through those with two or more positions.
void RenderList::AddLine(const engine::LineRenderer& line, const ViewSetup& view) {
    std::vector<Vector3> pts;
    pts.reserve(line.points.size() + 1);
    Matrix4 toWorld = line.useWorldSpace ? Matrix4(1.0f) : line.transform()->localToWorldMatrix();
    for (const Vector3& p : line.points) pts.push_back(Vector3(toWorld * Vector4(p, 1)));
    if (line.loop) pts.push_back(pts.front());
    std::vector<float> along(pts.size(), 0);
    for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
    float total = along.back();
    // Written as a negation so NaN is caught too. Past here, dividing by total can't divide by
    // zero.
    if (!(total > 1e-6f) || !std::isfinite(total)) return;

    const engine::Material* mat = line.materials.empty() ? nullptr : &line.materials.front();
    Color tint = mat ? mat->color : Color::White();
    Vector2 offset = mat ? mat->textureOffset : Vector2(0), scale = mat ? mat->textureScale : Vector2(1);
    FlatBatch& batch = FlatFor(mat ? mat->texture.path : std::string());

    std::vector<Vector3> left(pts.size()), right(pts.size());
    std::vector<Color> colors(pts.size());
    std::vector<float> u(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // An inner point takes the direction between its two neighbours, which evens out the
        // corner; the ends use their one neighbour.
        Vector3 prev = pts[i == 0 ? 0 : i - 1], next = pts[i + 1 < pts.size() ? i + 1 : i];
        Vector3 tangent = next - prev;
        if (glm::length(tangent) < 1e-6f) tangent = Vector3(1, 0, 0);
        Vector3 toCamera = view.cameraPosition - pts[i];
        // Perpendicular to both line and view. Where the line points at the camera this vanishes,
        // so up and then X step in to give normalize a usable length.
        Vector3 side = glm::cross(tangent, toCamera);
        if (glm::length(side) < 1e-6f) side = glm::cross(tangent, Vector3(0, 1, 0));
        if (glm::length(side) < 1e-6f) side = Vector3(1, 0, 0);
        float t = along[i] / total;
        float w = engine::math::Lerp(line.startWidth, line.endWidth, t) * 0.5f;
        side = glm::normalize(side) * w;
        left[i] = pts[i] + side;
        right[i] = pts[i] - side;
        colors[i] = Mul(Color::Lerp(line.startColor, line.endColor, t), tint);
        u[i] = t * scale.x + offset.x;
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        FlatVertex a = Vert(left[i], colors[i], {u[i], offset.y + scale.y});
        FlatVertex b = Vert(right[i], colors[i], {u[i], offset.y});
        FlatVertex c = Vert(right[i + 1], colors[i + 1], {u[i + 1], offset.y});
        FlatVertex d = Vert(left[i + 1], colors[i + 1], {u[i + 1], offset.y + scale.y});
        Tri(batch.vertices, a, b, c);
        Tri(batch.vertices, a, c, d);
    }
}

// Each particle becomes a square of two triangles parallel to the camera plane, so one pair of
// axes serves all. They keep the order of the particle list; no depth sort is done here.
void RenderList::AddParticles(engine::Engine& engine, const ViewSetup& view) {
    Vector3 forward = glm::length(view.cameraForward) > 1e-6f ? glm::normalize(view.cameraForward) : Vector3(0, 0, 1);
    Vector3 right = glm::cross(Vector3(0, 1, 0), forward);
    if (glm::length(right) < 1e-6f) right = Vector3(1, 0, 0);
    right = glm::normalize(right);
    Vector3 up = glm::cross(forward, right);
    for (engine::ParticleSystem* ps : engine.FindObjectsOfType<engine::ParticleSystem>()) {
        if (!ps->isActiveAndEnabled() || ps->particles().empty()) continue;
        Matrix4 toWorld = ps->simulationSpace == engine::ParticleSpace::World ? Matrix4(1.0f)
                                                                             : ps->transform()->localToWorldMatrix();
        FlatBatch& batch = FlatFor("#particle");
        for (const engine::Particle& p : ps->particles()) {
            // Only the centre goes through the transform: scaling or turning the system moves its
            // particles but leaves their size and facing alone.
            Vector3 c(toWorld * Vector4(p.position, 1));
            float h = p.size * 0.5f;
            Vector3 r = right * h, u = up * h;
            Tri(batch.vertices, Vert(c - r - u, p.color, {0, 0}), Vert(c - r + u, p.color, {0, 1}),
                Vert(c + r + u, p.color, {1, 1}));
            Tri(batch.vertices, Vert(c - r - u, p.color, {0, 0}), Vert(c + r + u, p.color, {1, 1}),
                Vert(c + r - u, p.color, {1, 0}));
        }
    }
}

// True tells the caller to draw the map. The new state is stored at that moment, so the next call
// with the same input returns false.
bool ShadowCache::NeedsRedraw(const std::vector<Batch>& casters, const std::vector<MergedMesh>& merged,
                              const Matrix4& lightViewProjection) {
    scratchKeys_.clear();
    scratchModels_.clear();
    for (const Batch& b : casters) {
        unsigned generation = 0;
        if (b.merged >= 0 && static_cast<size_t>(b.merged) < merged.size())
            generation = merged[static_cast<size_t>(b.merged)].generation;
        scratchKeys_.push_back({b.shape, b.merged, generation, b.detail, b.instances.size()});
        for (const Instance& in : b.instances) scratchModels_.insert(scratchModels_.end(), in.model, in.model + 16);
    }
    const bool same = valid_ && light_ == lightViewProjection && scratchKeys_ == keys_ && scratchModels_ == models_;
    if (same) return false;
    // Swapped, not copied: the old lists become the scratch buffers of the next call.
    keys_.swap(scratchKeys_);
    models_.swap(scratchModels_);
    light_ = lightViewProjection;
    valid_ = true;
    return true;
}

// Looks from the origin, so the result depends on the direction alone, and lengths are kept. Near
// the vertical, up switches to Z, since lookAt needs an up that isn't parallel to the view.
Matrix4 LightView(const Vector3& lightDir) {
    Vector3 dir = glm::length(lightDir) > 1e-6f ? glm::normalize(lightDir) : Vector3(0, -1, 0);
    Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    return glm::lookAtLH(Vector3(0), dir, up);
}

namespace {
constexpr float kShadowBack = 150;  // casters between the light and the view (tall trees, cranes)
}

// Radius around the centre of the view frustum's corners, in camera space, so moving or turning
// the camera doesn't change it. With 90 degrees, aspect 1, near 0 and distance 11, the far corners
// lie 11 out on each axis, the centre at z = 5.5, and 16.5 rounds up to 17.
float ShadowRadius(float fovYDeg, float aspect, float nearPlane, float distance) {
    float t = std::tan(std::clamp(fovYDeg, 1.0f, 170.0f) * engine::math::kDeg2Rad * 0.5f);
    Vector3 corners[8];
    Vector3 center(0);
    int k = 0;
    for (float z : {nearPlane, distance})
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f}) {
                corners[k] = Vector3(sx * z * t * aspect, sy * z * t, z);
                center += corners[k++];
            }
    center /= 8.0f;
    float radius = 0;
    for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - center));
    return std::max(std::ceil(radius), 1.0f);  // a fixed size per distance keeps texels stable
}

// The depth that FitShadowMatrix's projection covers: for radius 17, 34 + 150 = 184.
float ShadowDepthRange(float radius) { return 2 * radius + kShadowBack; }

// Casters above kSizingRadius always pass: Fit leaves them out when it sizes the sides, so testing
// them could force a refit on every call.
bool KeptShadow::Holds(const StaticCaster& c) const {
    if (c.radius > kSizingRadius) return true;
    const Vector3 p(lightView_ * Vector4(c.center, 1));
    return p.x - c.radius >= min_.x && p.x + c.radius <= max_.x && p.y - c.radius >= min_.y &&
           p.y + c.radius <= max_.y && p.z - c.radius >= min_.z && p.z + c.radius <= max_.z;
}

void KeptShadow::Fit(const std::vector<StaticCaster>& casters, float texel, int maxSize) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3 lo(inf), hi(-inf), zlo(inf), zhi(-inf);
    for (const StaticCaster& c : casters) {
        const Vector3 p(lightView_ * Vector4(c.center, 1));
        // Depth from everything (a ground must fall inside); the sides from what is not huge.
        zlo = glm::min(zlo, p - c.radius);
        zhi = glm::max(zhi, p + c.radius);
        if (c.radius > kSizingRadius) continue;
        lo = glm::min(lo, p - c.radius);
        hi = glm::max(hi, p + c.radius);
    }
    if (!std::isfinite(lo.x)) lo = zlo, hi = zhi;
    if (!std::isfinite(lo.x)) lo = Vector3(-1), hi = Vector3(1);
    lo -= kMargin;
    hi += kMargin;
    texel_ = std::max(texel, 1e-3f);
    const float cap = static_cast<float>(std::max(maxSize, 16));
    // The texel grows if the box would need more than maxSize of them: 500 units at 0.1 with a cap
    // of 2048 give about 0.244.
    texel_ = std::max({texel_, (hi.x - lo.x) / cap, (hi.y - lo.y) / cap});
    // Whole texels from a multiple of the texel, so a refit doesn't shift the grid by a fraction.
    min_.x = std::floor(lo.x / texel_) * texel_;
    min_.y = std::floor(lo.y / texel_) * texel_;
    width_ = std::clamp(static_cast<int>(std::ceil((hi.x - min_.x) / texel_)), 16, std::max(maxSize, 16));
    height_ = std::clamp(static_cast<int>(std::ceil((hi.y - min_.y) / texel_)), 16, std::max(maxSize, 16));
    max_.x = min_.x + static_cast<float>(width_) * texel_;
    max_.y = min_.y + static_cast<float>(height_) * texel_;
    // Smaller z is nearer the light: this end gets 15 units of room (150 * 0.1), the far end
    // kReceiverDepth.
    min_.z = std::floor(std::min(zlo.z, lo.z)) - kShadowBack * 0.1f;
    max_.z = std::ceil(std::max(zhi.z, hi.z)) + kReceiverDepth;
    light_ = LightFor({0, 0, width_, height_});
}

// Returns the texels to redraw: the whole map after a refit, otherwise one rectangle around all
// that changed, empty if nothing did. The casters must come sorted by key.
KeptShadow::Rect KeptShadow::Update(const std::vector<StaticCaster>& casters, const Vector3& lightDirection,
                                    float texel, int maxSize) {
    bool refit = !fitted() || lightDirection != dir_;
    if (refit) {
        dir_ = lightDirection;
        lightView_ = LightView(lightDirection);
    }
    for (size_t i = 0; i < casters.size() && !refit; ++i) refit = !Holds(casters[i]);
    if (refit) {
        Fit(casters, texel, maxSize);
        casters_ = casters;
        return {0, 0, width_, height_};
    }
    // Both lists are sorted by key: walk them side by side.
    Rect dirty;
    auto add = [&](const StaticCaster& c) {
        const Rect r = RectOf(c.center, c.radius);
        if (r.empty()) return;
        if (dirty.empty()) dirty = r;
        dirty = {std::min(dirty.x0, r.x0), std::min(dirty.y0, r.y0), std::max(dirty.x1, r.x1), std::max(dirty.y1, r.y1)};
    };
    size_t a = 0, b = 0;
    // With keys 1, 3 before and 1, 4 now, 1 is compared, 3 comes out as gone and 4 as new.
    while (a < casters_.size() || b < casters.size()) {
        if (b == casters.size() || (a < casters_.size() && casters_[a].key < casters[b].key)) {
            add(casters_[a++]);  // gone
        } else if (a == casters_.size() || casters[b].key < casters_[a].key) {
            add(casters[b++]);  // new
        } else {
            if (!(casters_[a] == casters[b])) {
                // Both places: the old one to wipe the shadow left there, the new one to draw it.
                add(casters_[a]);
                add(casters[b]);
            }
            ++a, ++b;
        }
    }
    if (!dirty.empty()) casters_ = casters;
    return dirty;
}

KeptShadow::Rect KeptShadow::Texels(float x0, float y0, float x1, float y1) const {
    auto tx = [&](float x, float lo, int n, bool up) {
        const float t = (x - lo) / texel_;
        return std::clamp(static_cast<int>(up ? std::ceil(t) : std::floor(t)), 0, n);
    };
    return {tx(x0, min_.x, width_, false), tx(y0, min_.y, height_, false), tx(x1, min_.x, width_, true),
            tx(y1, min_.y, height_, true)};
}

KeptShadow::Rect KeptShadow::RectOf(const Vector3& center, float radius) const {
    if (!fitted()) return {};
    const Vector3 p(lightView_ * Vector4(center, 1));
    const float pad = radius + texel_;
    return Texels(p.x - pad, p.y - pad, p.x + pad, p.y + pad);
}

// Finds the part of the map that the view can read. The frustum, cut to the heights lo to hi, has
// its corners on the frustum's edges, so the ends of the clipped edges bound all of it. A lo above
// hi, as when nothing is in view, gives an empty rectangle.
KeptShadow::Rect KeptShadow::ViewRect(const std::array<Vector3, 8>& c, float lo, float hi) const {
    if (!fitted() || !(lo <= hi)) return {};
    // The frustum's twelve edges (corners as near/far, bottom/top, left/right bits), each
    // clipped to the heights where something is.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    constexpr float inf = std::numeric_limits<float>::infinity();
    float x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    auto take = [&](const Vector3& w) {
        const Vector3 p(lightView_ * Vector4(w, 1));
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    for (const auto& e : kEdges) {
        Vector3 a = c[static_cast<size_t>(e[0])], b = c[static_cast<size_t>(e[1])];
        float t0 = 0, t1 = 1;
        const float dy = b.y - a.y;
        // A level edge has no slope to divide by: it lies in the band whole or not at all.
        if (std::abs(dy) < 1e-6f) {
            if (a.y < lo || a.y > hi) continue;
        } else {
            // From y = 10 down to -10 with the band 0 to 4: ta = 0.5 and tb = 0.3 are swapped, and
            // the piece from 0.3 to 0.5 stays, at heights 4 to 0.
            float ta = (lo - a.y) / dy, tb = (hi - a.y) / dy;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) continue;
        }
        take(a + (b - a) * t0);
        take(a + (b - a) * t1);
    }
    if (!std::isfinite(x0)) return {};
    // Filtering reads a texel beyond the edge.
    return Texels(x0 - 2 * texel_, y0 - 2 * texel_, x1 + 2 * texel_, y1 + 2 * texel_);
}

// A projection that fills its target with just this rectangle. The depth range stays that of the
// whole box, so depths drawn for a part agree with those already in the map.
Matrix4 KeptShadow::LightFor(const Rect& r) const {
    const float x0 = min_.x + static_cast<float>(r.x0) * texel_, x1 = min_.x + static_cast<float>(r.x1) * texel_;
    const float y0 = min_.y + static_cast<float>(r.y0) * texel_, y1 = min_.y + static_cast<float>(r.y1) * texel_;
    return glm::orthoLH_NO(x0, x1, y0, y1, min_.z, max_.z) * lightView_;
}

// A shadow projection that follows the camera. For a given lens and distance the box keeps its
// size, so only its position and the light's direction change from frame to frame.
Matrix4 FitShadowMatrix(const Vector3& camPos, const Quaternion& camRot, float fovYDeg, float aspect, float nearPlane,
                        float distance, const Vector3& lightDir, int resolution) {
    float t = std::tan(std::clamp(fovYDeg, 1.0f, 170.0f) * engine::math::kDeg2Rad * 0.5f);
    Vector3 center(0);
    for (float z : {nearPlane, distance})
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f}) center += camPos + camRot * Vector3(sx * z * t * aspect, sy * z * t, z);
    center /= 8.0f;
    const float radius = ShadowRadius(fovYDeg, aspect, nearPlane, distance);
    Matrix4 lightView = LightView(lightDir);
    // Snap the centre to whole texels in light space.
    Vector3 lc(lightView * Vector4(center, 1));
    float texel = 2 * radius / static_cast<float>(std::max(resolution, 1));
    // The box moves in whole texel steps, so a fixed point keeps its place within a texel and
    // shadow edges don't shimmer as the camera moves.
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    Matrix4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                   lc.z - radius - kShadowBack, lc.z + radius);
    return proj * lightView;
}

}  // namespace frontend
