#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/camera/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "frontend/RenderList.h"

using engine::GameObject;
using engine::MeshRenderer;
using engine::PrimitiveMesh;
using engine::Vector3;
using frontend::Batch;
using frontend::RenderList;
using frontend::Shape;

namespace {

struct Scene {
    engine::Engine engine;
    engine::Camera* camera = nullptr;
    Scene() {
        GameObject* go = GameObject::Create("Main Camera");
        go->transform()->SetPosition({0, 0, -10});  // looking along +Z
        camera = go->AddComponent<engine::Camera>();
    }
    frontend::ViewSetup View(bool shadows = true) const {
        frontend::ViewSetup v;
        v.viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
        v.cameraPosition = camera->transform()->position();
        v.cameraForward = camera->transform()->forward();
        v.shadows = shadows;
        v.lightViewProjection = frontend::FitShadowMatrix(v.cameraPosition, camera->transform()->rotation(), 60,
                                                          camera->aspect(), 0.3f, 50, {0.3f, -1, 0.5f}, 1024);
        return v;
    }
};

MeshRenderer* Add(PrimitiveMesh mesh, Vector3 pos, const std::string& texture = "", float alpha = 1) {
    GameObject* go = GameObject::Create("R");
    go->transform()->SetPosition(pos);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    if (!texture.empty() || alpha < 1) {
        r->material().texture.path = texture;
        r->material().color.a = alpha;
    }
    return r;
}

const Batch* Find(const std::vector<Batch>& list, Shape s, const std::string& tex = "", bool transparent = false) {
    for (const Batch& b : list)
        if (b.merged < 0 && b.shape == s && b.texture == tex && b.transparent == transparent) return &b;
    return nullptr;
}

std::vector<const Batch*> MergedBatches(const std::vector<Batch>& list) {
    std::vector<const Batch*> out;
    for (const Batch& b : list)
        if (b.merged >= 0) out.push_back(&b);
    return out;
}

engine::MeshPart Part(PrimitiveMesh mesh, Vector3 pos, int material = 0, Vector3 scale = {1, 1, 1}) {
    engine::MeshPart p;
    p.mesh = mesh;
    p.position = pos;
    p.scale = scale;
    p.material = material;
    return p;
}

size_t Count(const std::vector<Batch>& list, Shape s, const std::string& tex = "", bool transparent = false) {
    const Batch* b = Find(list, s, tex, transparent);
    return b ? b->instances.size() : 0;
}

}  // namespace

// Repeated meshes become one instanced batch per mesh and texture; a composite's plain parts
// become one merged instance; hidden renderers and those outside the view draw nothing.
TEST(RenderListTest, GroupsInstancesByMeshAndTextureAndCullsOutsideTheView) {
    Scene s;
    for (int i = 0; i < 10; ++i) Add(PrimitiveMesh::Cube, {static_cast<float>(i) * 0.5f - 2.5f, 0, 0});
    Add(PrimitiveMesh::Sphere, {0, 1, 0}, "sprites/Bark");
    Add(PrimitiveMesh::Sphere, {1, 1, 0}, "sprites/Bark");
    Add(PrimitiveMesh::Sphere, {2, 1, 0});
    MeshRenderer* tree = Add(PrimitiveMesh::Composite, {0, 0, 5});
    engine::MeshPart trunk, crown;
    trunk.mesh = PrimitiveMesh::Cylinder;
    crown.mesh = PrimitiveMesh::Sphere;
    crown.position = {0, 3, 0};
    tree->parts = {trunk, crown};
    Add(PrimitiveMesh::Cube, {0, 0, -20});    // behind the camera
    Add(PrimitiveMesh::Cube, {500, 0, 10});  // far off to the side
    Add(PrimitiveMesh::Cube, {0, 0, 0})->SetEnabled(false);
    Add(PrimitiveMesh::Cube, {0, 0, 0})->gameObject()->SetActive(false);

    RenderList list;
    list.Gather(s.engine, s.View());
    EXPECT_EQ(Count(list.batches(), Shape::Cube), 10u);
    EXPECT_EQ(Count(list.batches(), Shape::Sphere, "sprites/Bark"), 2u);
    EXPECT_EQ(Count(list.batches(), Shape::Sphere), 1u);  // the plain one; the tree is merged
    EXPECT_EQ(Count(list.batches(), Shape::Cylinder), 0u);
    EXPECT_EQ(list.batches().size(), 4u);
    EXPECT_EQ(list.stats().renderers, 16);
    EXPECT_EQ(list.stats().instances, 14);
    EXPECT_EQ(list.stats().culled, 2);

    // The tree is drawn at its own position; its crown sits in the mesh at the part's offset.
    auto merged = MergedBatches(list.batches());
    ASSERT_EQ(merged.size(), 1u);
    ASSERT_EQ(merged[0]->instances.size(), 1u);
    const auto& tr = merged[0]->instances[0].model;
    EXPECT_EQ(Vector3(tr[12], tr[13], tr[14]), Vector3(0, 0, 5));
    const frontend::MergedMesh& mesh = list.merged()[static_cast<size_t>(merged[0]->merged)];
    float top = -1e9f;
    for (const auto& v : mesh.vertices[0]) top = std::max(top, v.position[1]);
    EXPECT_NEAR(top, 3.5f, 1e-5f);  // the crown: a sphere 1 across at y = 3
}

TEST(RenderListTest, ShadowCastersAreOpaqueRenderersThatCastThem) {
    Scene s;
    Add(PrimitiveMesh::Cube, {0, 0, 0});
    Add(PrimitiveMesh::Cube, {1, 0, 0})->castShadows = false;
    Add(PrimitiveMesh::Cube, {2, 0, 0}, "", 0.5f);
    Add(PrimitiveMesh::Cube, {0, 30, 10});  // above the view, between the light and the ground it shades

    RenderList list;
    list.Gather(s.engine, s.View());
    EXPECT_EQ(Count(list.batches(), Shape::Cube), 2u);
    EXPECT_EQ(Count(list.batches(), Shape::Cube, "", true), 1u);
    EXPECT_EQ(list.stats().culled, 1);
    EXPECT_EQ(Count(list.shadowBatches(), Shape::Cube), 2u);

    list.Gather(s.engine, s.View(false));
    EXPECT_TRUE(list.shadowBatches().empty());
}

TEST(RenderListTest, BadPartMaterialDrawsWhiteAndWarnsOnce) {
    Scene s;
    MeshRenderer* r = Add(PrimitiveMesh::Composite, {0, 0, 0});
    r->material().color = {1, 0, 0, 1};
    engine::MeshPart p;
    p.material = 5;
    r->parts = {p};
    engine::LogCapture log;
    RenderList list;
    list.Gather(s.engine, s.View());
    list.Gather(s.engine, s.View());
    EXPECT_EQ(log.Count("part material 5 out of range"), 1u);
    const Batch* b = Find(list.batches(), Shape::Cube);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->instances.size(), 1u);
    EXPECT_EQ(b->instances[0].color[1], 1.0f);  // white, not the red of material 0
}

// A line is a strip of two triangles per segment, as wide as asked, coloured from start to end.
TEST(RenderListTest, LinesAndParticlesBecomeCameraFacingTriangles) {
    Scene s;
    GameObject* go = GameObject::Create("Path");
    auto* line = go->AddComponent<engine::LineRenderer>();
    line->points = {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}};
    line->SetWidth(0.5f);
    line->startColor = {1, 0, 0, 1};
    line->endColor = {0, 0, 1, 1};
    GameObject* fx = GameObject::Create("Dust");
    auto* ps = fx->AddComponent<engine::ParticleSystem>();
    ps->rateOverTime = 0;
    ps->Emit(4);

    RenderList list;
    list.Gather(s.engine, s.View());
    ASSERT_EQ(list.flats().size(), 2u);
    const frontend::FlatBatch* strip = list.flats()[0].texture.empty() ? &list.flats()[0] : &list.flats()[1];
    const frontend::FlatBatch* dots = strip == &list.flats()[0] ? &list.flats()[1] : &list.flats()[0];
    ASSERT_EQ(strip->vertices.size(), 12u);
    auto pos = [](const frontend::FlatVertex& v) { return Vector3(v.position[0], v.position[1], v.position[2]); };
    // First quad: a (left) and b (right) at the first point, half the width either side.
    EXPECT_NEAR(glm::length(pos(strip->vertices[0]) - pos(strip->vertices[1])), 0.5f, 1e-5f);
    EXPECT_EQ(strip->vertices[0].color[0], 1.0f);
    EXPECT_EQ(strip->vertices.back().color[2], 1.0f);
    EXPECT_EQ(dots->texture, "#particle");
    EXPECT_EQ(dots->vertices.size(), static_cast<size_t>(ps->particleCount()) * 6);

    line->loop = true;
    list.Gather(s.engine, s.View());
    const frontend::FlatBatch* looped = list.flats()[0].texture.empty() ? &list.flats()[0] : &list.flats()[1];
    EXPECT_EQ(looped->vertices.size(), 18u);
}

TEST(RenderListTest, FrustumKeepsWhatTheCameraSees) {
    Scene s;
    frontend::Frustum f = frontend::Frustum::FromMatrix(s.View().viewProjection);
    struct Case {
        Vector3 center;
        float radius;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.1f, true},        {{0, 0, -20}, 1, false},   {{0, 0, 2000}, 1, false},
        {{-100, 0, 0}, 1, false},       {{0, 200, 0}, 1, false},   {{-100, 0, 0}, 200, true},
        {{0, 0, -10.1f}, 0.05f, false},  // just behind the near plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.IntersectsSphere(c.center, c.radius), c.inside)
            << c.center.x << "," << c.center.y << "," << c.center.z << " r " << c.radius;
}

TEST(RenderListTest, ShadowBoxHoldsTheViewUpToTheShadowDistance) {
    engine::Quaternion rot = engine::math::Euler(35, 20, 0);
    Vector3 pos(3, 12, -15);
    engine::Matrix4 m = frontend::FitShadowMatrix(pos, rot, 55, 0.5625f, 0.3f, 40, {0.35f, -1, 0.55f}, 1024);
    float t = std::tan(55 * engine::math::kDeg2Rad / 2);
    for (float z : {0.3f, 40.0f})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Vector3 corner = pos + rot * Vector3(sx * z * t * 0.5625f, sy * z * t, z);
                engine::Vector4 c = m * engine::Vector4(corner, 1);
                for (int a = 0; a < 3; ++a) {
                    EXPECT_LE(std::abs(c[a] / c.w), 1.0f) << "axis " << a;
                }
            }
}

// Big on screen: full detail; small: coarser meshes (shadows always coarse). Opaque parts go
// near to far with the ground last; see-through ones far to near.
TEST(RenderListTest, SizeOnScreenPicksTheMeshAndDepthTheOrder) {
    Scene s;
    Add(PrimitiveMesh::Sphere, {0, 0, 0});     // 10 m away: big
    Add(PrimitiveMesh::Sphere, {0, 0, 60});    // 70 m: small
    Add(PrimitiveMesh::Sphere, {0, 0, 400});   // a speck
    Add(PrimitiveMesh::Cube, {0, 0, 400});     // flat shapes have one mesh
    Add(PrimitiveMesh::Plane, {0, -1, 0});
    Add(PrimitiveMesh::Cube, {1, 0, 30});
    Add(PrimitiveMesh::Cube, {0, 1, 0}, "", 0.5f);
    Add(PrimitiveMesh::Cube, {0, 1, 20}, "", 0.5f);
    frontend::ViewSetup v = s.View();
    v.pixelsPerUnit = 1920 * 0.5f / std::tan(30 * engine::math::kDeg2Rad);
    v.lodPixels = 60;
    RenderList list;
    list.Gather(s.engine, v);
    auto detailOf = [&](const std::vector<Batch>& batches, Shape shape, float z) {
        for (const Batch& b : batches)
            if (b.shape == shape)
                for (const auto& in : b.instances)
                    if (in.model[14] == z) return b.detail;
        return -1;
    };
    EXPECT_EQ(detailOf(list.batches(), Shape::Sphere, 0), 0);
    EXPECT_EQ(detailOf(list.batches(), Shape::Sphere, 60), 1);
    EXPECT_EQ(detailOf(list.batches(), Shape::Sphere, 400), 2);
    EXPECT_EQ(detailOf(list.batches(), Shape::Cube, 400), 0);
    EXPECT_EQ(detailOf(list.shadowBatches(), Shape::Sphere, 0), 1);
    EXPECT_EQ(list.stats().coarse, 2);

    EXPECT_EQ(list.batches().back().shape, Shape::Plane);
    const Batch* cubes = Find(list.batches(), Shape::Cube);
    ASSERT_NE(cubes, nullptr);
    ASSERT_EQ(cubes->instances.size(), 2u);
    EXPECT_LT(cubes->instances[0].model[14], cubes->instances[1].model[14]);  // near first
    const Batch* glass = Find(list.batches(), Shape::Cube, "", true);
    ASSERT_NE(glass, nullptr);
    ASSERT_EQ(glass->instances.size(), 2u);
    EXPECT_GT(glass->instances[0].model[14], glass->instances[1].model[14]);  // far first
}

// Opaque batches go by their nearest instance, so the depth test hides what is behind before
// it is shaded; a ground of layered planes (merged) comes after every other opaque batch, its
// upper layers first. See-through batches come between (the colour pass draws them after).
TEST(RenderListTest, OpaqueBatchesGoNearToFarWithALayeredGroundLast) {
    Scene s;
    MeshRenderer* ground = Add(PrimitiveMesh::Composite, {0, -1, 5});
    ground->materials.resize(3);
    ground->materials[0].color = {0, 1, 0, 1};
    ground->materials[1].color = {0.5f, 0.5f, 0.5f, 1};
    ground->materials[2].color = {0.6f, 0.4f, 0.2f, 1};
    ground->parts = {Part(PrimitiveMesh::Plane, {0, 0, 0}, 0, {8, 1, 8}), Part(PrimitiveMesh::Plane, {0, 0.02f, 0}, 2),
                     Part(PrimitiveMesh::Plane, {0, 0.01f, 0}, 1, {2, 1, 2})};
    Add(PrimitiveMesh::Cube, {0, 0, 0}, "", 0.5f);  // see-through, nearest of all
    Add(PrimitiveMesh::Sphere, {0, 0, 30});
    Add(PrimitiveMesh::Cube, {1, 0, 20});
    Add(PrimitiveMesh::Cube, {-1, 0, 5});
    Add(PrimitiveMesh::Cylinder, {0, 0, 12});
    Add(PrimitiveMesh::Capsule, {2, 0, 2}, "sprites/Bark");

    RenderList list;
    list.Gather(s.engine, s.View(false));
    std::vector<std::pair<Shape, bool>> order;  // shape, merged
    for (const Batch& b : list.batches())
        if (!b.transparent) order.emplace_back(b.shape, b.merged >= 0);
    const std::vector<std::pair<Shape, bool>> want = {
        {Shape::Capsule, false}, {Shape::Cube, false}, {Shape::Cylinder, false}, {Shape::Sphere, false}, {Shape::Cube, true}};
    EXPECT_EQ(order, want);
    ASSERT_TRUE(list.batches()[list.batches().size() - 2].transparent);

    // The ground's mesh runs top down: the track (0.02), the gravel (0.01), then the grass (0).
    const Batch& last = list.batches().back();
    ASSERT_GE(last.merged, 0);
    const frontend::MergedMesh& mesh = list.merged()[static_cast<size_t>(last.merged)];
    EXPECT_TRUE(mesh.flat);
    const size_t plane = frontend::BuildMesh(Shape::Plane, 0).vertices.size();
    ASSERT_EQ(mesh.vertices[0].size(), 3 * plane);
    const float heights[] = {0.02f, 0.01f, 0.0f};
    const float reds[] = {0.6f, 0.5f, 0.0f};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(mesh.vertices[0][k * plane].position[1], heights[k]);
        EXPECT_FLOAT_EQ(mesh.vertices[0][k * plane].color[0], reds[k]);
    }
}

// Plain opaque parts glowing alike share one mesh whose vertices carry each part's colour;
// see-through, textured and otherwise glowing parts are drawn apart; clear ones not at all.
// Composites made alike share the mesh; a mirrored part keeps its faces outward.
TEST(RenderListTest, PlainPartsMergeIntoOneMeshPerComposite) {
    Scene s;
    auto piece = [&](Vector3 pos, engine::Color second) {
        MeshRenderer* r = Add(PrimitiveMesh::Composite, pos);
        r->materials.resize(6);
        r->materials[0].color = {1, 0, 0, 1};
        r->materials[1].color = second;
        r->materials[2].color = {0, 0, 1, 0.5f};
        r->materials[3].texture.path = "sprites/Bark";
        r->materials[4].color = {1, 1, 1, 0};
        r->materials[5].emission = {1, 1, 0, 1};
        r->parts = {Part(PrimitiveMesh::Cube, {0, 0, 0}, 0), Part(PrimitiveMesh::Cylinder, {0, 1, 0}, 1),
                    Part(PrimitiveMesh::Cube, {0, 2, 0}, 2), Part(PrimitiveMesh::Sphere, {0, 3, 0}, 3),
                    Part(PrimitiveMesh::Cube, {0, 0, 0}, 4, {1.1f, 1.1f, 1.1f}),
                    Part(PrimitiveMesh::Cube, {1, 0, 0}, 5), Part(PrimitiveMesh::Cube, {-1, 0, 0}, 0, {-1, 1, 1})};
        return r;
    };
    piece({0, 0, 0}, {0, 1, 0, 1});
    piece({3, 0, 0}, {0, 1, 0, 1});
    piece({-3, 0, 0}, {0, 0.5f, 0, 1});

    RenderList list;
    list.Gather(s.engine, s.View());
    ASSERT_EQ(list.merged().size(), 2u);  // two alike, one with another colour
    auto merged = MergedBatches(list.batches());
    size_t mergedInstances = 0;
    for (const Batch* b : merged) mergedInstances += b->instances.size();
    EXPECT_EQ(mergedInstances, 3u);
    EXPECT_EQ(list.stats().merged, 3);
    EXPECT_EQ(Count(list.batches(), Shape::Cube, "", true), 3u);        // see-through
    EXPECT_EQ(Count(list.batches(), Shape::Sphere, "sprites/Bark"), 3u);  // textured
    EXPECT_EQ(Count(list.batches(), Shape::Cube), 3u);                    // glowing otherwise
    EXPECT_EQ(list.stats().instances, 12);  // the clear shells draw nothing

    // The merged mesh: two cubes and a cylinder, red and green, faces outward.
    const frontend::MergedMesh& mesh = list.merged()[static_cast<size_t>(merged[0]->merged)];
    const frontend::MeshData cube = frontend::BuildMesh(Shape::Cube, 0);
    const frontend::MeshData cylinder = frontend::BuildMesh(Shape::Cylinder, 0);
    ASSERT_EQ(mesh.vertices[0].size(), 2 * cube.vertices.size() + cylinder.vertices.size());
    EXPECT_EQ(mesh.vertices[0].front().color[0], 1.0f);
    EXPECT_EQ(mesh.vertices[0][cube.vertices.size()].color[1], 1.0f);
    EXPECT_LT(mesh.vertices[2].size(), mesh.vertices[0].size());  // coarser round parts
    auto pos = [&](uint32_t i) {
        const auto& v = mesh.vertices[0][i];
        return Vector3(v.position[0], v.position[1], v.position[2]);
    };
    int inward = 0;
    for (size_t i = 0; i + 2 < mesh.indices[0].size(); i += 3) {
        uint32_t a = mesh.indices[0][i], b = mesh.indices[0][i + 1], c = mesh.indices[0][i + 2];
        const auto& n = mesh.vertices[0][a].normal;
        if (glm::dot(glm::cross(pos(b) - pos(a), pos(c) - pos(a)), Vector3(n[0], n[1], n[2])) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
    // The merged instance carries white (the colours are in the mesh) and the parts' own glow.
    EXPECT_EQ(merged[0]->instances[0].color[1], 1.0f);
    EXPECT_EQ(merged[0]->instances[0].emission[0], 0.0f);
    // Merged meshes cast shadows as one.
    size_t mergedShadows = 0;
    for (const Batch* b : MergedBatches(list.shadowBatches())) mergedShadows += b->instances.size();
    EXPECT_EQ(mergedShadows, 3u);
}

// The cache of merged meshes is bounded: while every slot was drawn lately a new composite is
// drawn part by part; once one has gone unused for a while its slot holds the new mesh.
TEST(RenderListTest, MergedMeshSlotsAreBoundedAndReused) {
    Scene s;
    std::vector<MeshRenderer*> old;
    for (size_t i = 0; i < RenderList::kMaxMerged; ++i) {
        MeshRenderer* r = Add(PrimitiveMesh::Composite, {0, 0, 0});
        r->materials.resize(1);
        r->materials[0].color = {static_cast<float>(i) / RenderList::kMaxMerged, 0, 0, 1};
        r->parts = {Part(PrimitiveMesh::Cube, {0, 0, 0}), Part(PrimitiveMesh::Cube, {0, 1, 0})};
        old.push_back(r);
    }
    RenderList list;
    list.Gather(s.engine, s.View());
    ASSERT_EQ(list.merged().size(), RenderList::kMaxMerged);
    for (MeshRenderer* r : old) r->gameObject()->SetActive(false);
    MeshRenderer* fresh = Add(PrimitiveMesh::Composite, {0, 0, 0});
    fresh->materials.resize(1);
    fresh->materials[0].color = {0, 0, 1, 1};
    fresh->parts = {Part(PrimitiveMesh::Cube, {0, 0, 0}), Part(PrimitiveMesh::Cube, {0, 1, 0})};

    list.Gather(s.engine, s.View());
    EXPECT_EQ(list.stats().merged, 0);
    EXPECT_EQ(Count(list.batches(), Shape::Cube), 2u);
    for (int i = 0; i < 60; ++i) list.Gather(s.engine, s.View());
    EXPECT_EQ(list.stats().merged, 1);
    EXPECT_EQ(list.merged().size(), RenderList::kMaxMerged);
    auto merged = MergedBatches(list.batches());
    ASSERT_EQ(merged.size(), 1u);
    const frontend::MergedMesh& mesh = list.merged()[static_cast<size_t>(merged[0]->merged)];
    EXPECT_GT(mesh.generation, 1u);  // a reused slot
    EXPECT_EQ(mesh.vertices[0].front().color[2], 1.0f);
}

// The shadow map skips casters whose shadow, running down the light to the lowest thing in
// view, stays outside the view; without a light direction every caster in the box is kept.
namespace {
void AddCubesBesideTheView() {
    Add(PrimitiveMesh::Cube, {-25, 0, 5});   // its shadow short
    Add(PrimitiveMesh::Cube, {-25, 60, 5});  // high up: its shadow falls into the view
}
// Of the cubes beside the view only the high one casts, with the one in view.
void ExpectOnlyTheHighCubeBesideCasts(const RenderList& list) {
    EXPECT_EQ(Count(list.shadowBatches(), Shape::Cube), 2u);
    const Batch* casters = Find(list.shadowBatches(), Shape::Cube);
    ASSERT_NE(casters, nullptr);
    for (const auto& in : casters->instances) EXPECT_FALSE(in.model[12] == -25 && in.model[13] == 0);
}
}  // namespace

TEST(RenderListTest, CastersWhoseShadowFallsOutOfViewAreLeftOut) {
    Scene s;
    Add(PrimitiveMesh::Cube, {0, 0, 0});  // in view: the lowest thing seen
    AddCubesBesideTheView();
    frontend::ViewSetup v = s.View();
    v.lightDirection = {0.3f, -1, 0.5f};
    RenderList list;
    list.Gather(s.engine, v);
    ASSERT_EQ(list.stats().instances, 1);
    EXPECT_EQ(list.stats().shadowSkipped, 1);
    ExpectOnlyTheHighCubeBesideCasts(list);

    v.lightDirection = {0, 0, 0};
    list.Gather(s.engine, v);
    EXPECT_EQ(Count(list.shadowBatches(), Shape::Cube), 3u);
    EXPECT_EQ(list.stats().shadowSkipped, 0);
}

// A wide flat ground in view is the lowest thing seen at its own height, not at the bottom of
// its bounding sphere: shadows beside the view still reach no further than that height, and
// the ground itself, with nothing in view below it, casts nothing.
TEST(RenderListTest, AWideGroundKeepsTheShadowSweepShort) {
    Scene s;
    MeshRenderer* ground = Add(PrimitiveMesh::Plane, {0, -0.5f, 10});
    ground->transform()->SetLocalScale({10, 1, 10});  // 100 m across: its sphere reaches 70 m down
    Add(PrimitiveMesh::Cube, {0, 0, 0});  // in view, resting on the ground
    AddCubesBesideTheView();
    frontend::ViewSetup v = s.View();
    v.lightDirection = {0.3f, -1, 0.5f};
    RenderList list;
    list.Gather(s.engine, v);
    EXPECT_EQ(Count(list.batches(), Shape::Plane), 1u);
    EXPECT_EQ(Count(list.shadowBatches(), Shape::Plane), 0u);
    EXPECT_EQ(list.stats().shadowSkipped, 2);
    ExpectOnlyTheHighCubeBesideCasts(list);

    // Raised off the floor (something lower in view), the ground casts again.
    Add(PrimitiveMesh::Cube, {0, -3, 5});
    list.Gather(s.engine, v);
    EXPECT_EQ(Count(list.shadowBatches(), Shape::Plane), 1u);
}

// The shadow map is kept while nothing it shows changed: redrawn when a caster moves, when a
// caster comes or goes, when the light's box moves with the camera, and when a merged mesh's
// slot is given to another composite; not redrawn for a frame like the one before.
TEST(RenderListTest, ShadowMapIsKeptUntilACasterOrTheLightMoves) {
    Scene s;
    MeshRenderer* crate = Add(PrimitiveMesh::Cube, {0, 0, 0});
    Add(PrimitiveMesh::Cube, {1, 0, 2});
    MeshRenderer* tree = Add(PrimitiveMesh::Composite, {-1, 0, 3});
    tree->parts = {Part(PrimitiveMesh::Cylinder, {0, 0, 0}), Part(PrimitiveMesh::Sphere, {0, 2, 0})};
    RenderList list;
    frontend::ShadowCache cache;
    auto frame = [&] {
        frontend::ViewSetup v = s.View();
        list.Gather(s.engine, v);
        return cache.NeedsRedraw(list.shadowBatches(), list.merged(), v.lightViewProjection);
    };
    EXPECT_TRUE(frame());  // nothing drawn yet
    ASSERT_FALSE(list.shadowBatches().empty());
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a caster moves", [&] { crate->transform()->SetPosition({0.25f, 0, 0}); }},
        {"a caster turns", [&] { crate->transform()->SetEulerAngles({0, 30, 0}); }},
        {"a caster is hidden", [&] { crate->SetEnabled(false); }},
        {"a new caster", [&] { Add(PrimitiveMesh::Sphere, {2, 1, 1}); }},
        {"the camera moves the light's box", [&] { s.camera->transform()->SetPosition({6, 0, -10}); }},
        {"a composite's part changes colour",
         [&] {
             tree->materials = {engine::Material{}};
             tree->materials[0].color = {0.2f, 0.5f, 0.2f, 1};
         }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_TRUE(frame()) << step.what;
        EXPECT_FALSE(frame()) << step.what << ", then nothing";
    }

    // A caster that casts nothing from now on (its shadow off) is a change too.
    tree->castShadows = false;
    EXPECT_TRUE(frame());
    // Dropped contents (a new map texture) are drawn again though nothing moved.
    cache.Invalidate();
    EXPECT_TRUE(frame());
    EXPECT_FALSE(frame());
}

// A merged slot that now holds another composite's mesh has a new generation: the same slot
// number at the same pose is not the same caster.
TEST(RenderListTest, ShadowMapIsRedrawnWhenAMergedSlotChangesHands) {
    std::vector<frontend::MergedMesh> merged(1);
    merged[0].generation = 1;
    std::vector<Batch> casters(1);
    casters[0].merged = 0;
    casters[0].instances.resize(1);
    for (float& f : casters[0].instances[0].model) f = 0;
    frontend::ShadowCache cache;
    const engine::Matrix4 light(1.0f);
    EXPECT_TRUE(cache.NeedsRedraw(casters, merged, light));
    EXPECT_FALSE(cache.NeedsRedraw(casters, merged, light));
    ++merged[0].generation;
    EXPECT_TRUE(cache.NeedsRedraw(casters, merged, light));
    EXPECT_FALSE(cache.NeedsRedraw(casters, merged, light));
    casters[0].detail = 1;  // coarser mesh, same pose
    EXPECT_TRUE(cache.NeedsRedraw(casters, merged, light));
    EXPECT_TRUE(cache.NeedsRedraw({}, merged, light));  // every caster gone: the map is cleared
}

// With the light's box fixed to the world, what stands still casts into the kept map wherever
// the camera looks; what moved lately casts each frame, and only near the view; once it has
// rested a while it goes back to the kept map.
TEST(RenderListTest, StillCastersGoToTheKeptMapAndMovingOnesAreDrawnEachFrame) {
    Scene s;
    MeshRenderer* crate = Add(PrimitiveMesh::Cube, {0, 0, 0});
    Add(PrimitiveMesh::Cube, {0, 0, -40});  // behind the camera
    MeshRenderer* far = Add(PrimitiveMesh::Cube, {0, 0, 300});  // past the shadow distance
    RenderList list;
    frontend::ViewSetup v = s.View();
    v.fixedShadowBox = true;
    v.shadowDistance = 45;
    list.Gather(s.engine, v);
    EXPECT_EQ(list.staticCasters().size(), 3u);
    EXPECT_TRUE(list.shadowBatches().empty());
    for (size_t i = 1; i < list.staticCasters().size(); ++i)
        EXPECT_LT(list.staticCasters()[i - 1].key, list.staticCasters()[i].key);

    crate->transform()->SetPosition({0.5f, 0, 0});
    far->transform()->SetPosition({0, 0, 301});
    list.Gather(s.engine, v);
    EXPECT_EQ(list.staticCasters().size(), 1u);  // the one behind
    EXPECT_EQ(Count(list.shadowBatches(), Shape::Cube), 1u);  // the crate; the far one casts nowhere in view

    for (long i = 1; i < RenderList::kSettleFrames; ++i) list.Gather(s.engine, v);
    EXPECT_EQ(list.staticCasters().size(), 1u);
    list.Gather(s.engine, v);
    EXPECT_EQ(list.staticCasters().size(), 3u);
    EXPECT_TRUE(list.shadowBatches().empty());
    // A pose written again unchanged is no move.
    crate->transform()->SetPosition(crate->transform()->position());
    list.Gather(s.engine, v);
    EXPECT_EQ(list.staticCasters().size(), 3u);

    // A renderer that turns up after the first frame (spawned, from a pool) moves at first.
    Add(PrimitiveMesh::Cube, {1, 0, 1});
    list.Gather(s.engine, v);
    EXPECT_EQ(list.staticCasters().size(), 3u);
    EXPECT_EQ(Count(list.shadowBatches(), Shape::Cube), 1u);
}

namespace {
frontend::StaticCaster Still(uint64_t key, Vector3 at, float radius = 0.9f) {
    frontend::StaticCaster c{key, Shape::Cube, -1, 0, 0, {}, at, radius};
    engine::Matrix4 m = glm::translate(engine::Matrix4(1.0f), at);
    std::memcpy(c.model, &m[0][0], sizeof c.model);
    return c;
}
}  // namespace

// The kept map is drawn whole when the box is fitted, then only where a caster came, went or
// moved (its old and new place), and not at all for an unchanged frame; a caster outside the
// box fits it again.
TEST(RenderListTest, KeptShadowRedrawsOnlyWhereACasterChanged) {
    const Vector3 light(0.35f, -1, 0.55f);
    std::vector<frontend::StaticCaster> casters;
    for (uint64_t i = 0; i < 50; ++i)
        casters.push_back(Still(i << 16, {static_cast<float>(i % 10) * 8 - 40, 0.5f, static_cast<float>(i / 10) * 8 - 20}));
    frontend::KeptShadow kept;
    const float texel = 0.06f;
    auto r = kept.Update(casters, light, texel, 4096);
    ASSERT_TRUE(kept.fitted());
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 0);
    EXPECT_EQ(r.x1, kept.width());
    EXPECT_EQ(r.y1, kept.height());
    // The texel asked for, so the map is as sharp as one that follows the camera.
    EXPECT_GT(kept.width(), 80 / texel * 0.7f);
    EXPECT_TRUE(kept.Update(casters, light, texel, 4096).empty());

    // Every caster's centre falls inside the box's clip space.
    for (const auto& c : casters) {
        engine::Vector4 p = kept.light() * engine::Vector4(c.center, 1);
        EXPECT_LT(std::abs(p.x), 1.0f);
        EXPECT_LT(std::abs(p.y), 1.0f);
        EXPECT_LT(std::abs(p.z), 1.0f);
    }

    struct Case {
        const char* what;
        std::function<void(std::vector<frontend::StaticCaster>&)> change;
    };
    const Case cases[] = {
        {"moved", [](auto& cs) { cs[12] = Still(cs[12].key, cs[12].center + Vector3(1, 0, 0)); }},
        {"removed", [](auto& cs) { cs.erase(cs.begin() + 12); }},
        {"added", [](auto& cs) { cs.insert(cs.begin() + 13, Still((12u << 16) | 1, cs[12].center)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto changed = casters;
        c.change(changed);
        auto dirty = kept.Update(changed, light, texel, 4096);
        const auto near = kept.RectOf(casters[12].center, 2.5f);
        EXPECT_FALSE(dirty.empty());
        EXPECT_GE(dirty.x0, near.x0);
        EXPECT_GE(dirty.y0, near.y0);
        EXPECT_LE(dirty.x1, near.x1);
        EXPECT_LE(dirty.y1, near.y1);
        EXPECT_TRUE(kept.Update(changed, light, texel, 4096).empty());
        kept.Update(casters, light, texel, 4096);
    }

    const int width = kept.width();
    auto grown = casters;
    grown.push_back(Still(999u << 16, {200, 0.5f, 0}));
    auto all = kept.Update(grown, light, texel, 8192);
    EXPECT_GT(kept.width(), width);
    EXPECT_EQ(all.area(), static_cast<long>(kept.width()) * kept.height());
    // A box bigger than the largest map gets coarser texels instead.
    grown.push_back(Still(1000u << 16, {-2000, 0.5f, 0}));
    kept.Update(grown, light, texel, 1024);
    EXPECT_LE(kept.width(), 1024);
    EXPECT_LE(kept.height(), 1024);
}

// The view's rectangle of the kept map holds every point the camera sees between the lowest
// and highest things in view, so moving casters drawn there cover the whole view.
TEST(RenderListTest, KeptShadowViewRectHoldsWhatTheCameraSees) {
    const Vector3 light(0.35f, -1, 0.55f);
    std::vector<frontend::StaticCaster> casters;
    for (int i = 0; i < 4; ++i)
        casters.push_back(Still(static_cast<uint64_t>(i) << 16, {i % 2 ? 60.0f : -60.0f, 0.5f, i / 2 ? 60.0f : -60.0f}));
    frontend::KeptShadow kept;
    kept.Update(casters, light, 0.1f, 4096);
    const Vector3 eye(0, 16, -20);
    const engine::Quaternion rot = glm::quat(glm::radians(Vector3(60, 0, 0)));
    std::array<Vector3, 8> corners;
    const float t = std::tan(glm::radians(30.0f)), aspect = 0.5625f;
    size_t k = 0;
    for (float z : {0.3f, 250.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f}) corners[k++] = eye + rot * Vector3(sx * z * t * aspect, sy * z * t, z);
    const auto view = kept.ViewRect(corners, 0, 3);
    ASSERT_FALSE(view.empty());
    EXPECT_LT(view.area(), static_cast<long>(kept.width()) * kept.height() / 4);  // the view, not the map
    // Points seen on the ground and 3 m up: along rays through the screen.
    for (float sy : {-1.0f, -0.5f, 0.0f, 0.5f})
        for (float sx : {-1.0f, 0.0f, 1.0f})
            for (float h : {0.0f, 3.0f}) {
                const Vector3 ray = rot * Vector3(sx * t * aspect, sy * t, 1);
                if (ray.y >= -1e-3f) continue;
                const Vector3 p = eye + ray * ((h - eye.y) / ray.y);
                const auto texel = kept.RectOf(p, 0);
                EXPECT_GE(texel.x0 + 1, view.x0);
                EXPECT_GE(texel.y0 + 1, view.y0);
                EXPECT_LE(texel.x1 - 1, view.x1);
                EXPECT_LE(texel.y1 - 1, view.y1);
            }
}
