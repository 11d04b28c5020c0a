#include <gtest/gtest.h>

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
        if (b.shape == s && b.texture == tex && b.transparent == transparent) return &b;
    return nullptr;
}

size_t Count(const std::vector<Batch>& list, Shape s, const std::string& tex = "", bool transparent = false) {
    const Batch* b = Find(list, s, tex, transparent);
    return b ? b->instances.size() : 0;
}

}  // namespace

// Repeated meshes become one instanced batch per mesh and texture; composites add one
// instance per part; hidden renderers and those outside the view draw nothing.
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
    EXPECT_EQ(Count(list.batches(), Shape::Sphere), 2u);  // the plain one and the tree's crown
    EXPECT_EQ(Count(list.batches(), Shape::Cylinder), 1u);
    EXPECT_EQ(list.batches().size(), 4u);
    EXPECT_EQ(list.stats().renderers, 16);
    EXPECT_EQ(list.stats().instances, 15);
    EXPECT_EQ(list.stats().culled, 2);

    // The crown sits at the tree's position plus its part offset.
    const Batch* spheres = Find(list.batches(), Shape::Sphere);
    ASSERT_NE(spheres, nullptr);
    bool found = false;
    for (const auto& in : spheres->instances)
        found = found || (in.model[12] == 0 && in.model[13] == 3 && in.model[14] == 5);
    EXPECT_TRUE(found);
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
