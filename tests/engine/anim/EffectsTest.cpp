/*
 * Steps the engine over particle effects and checks when they emit, end and go back to the pool,
 * then loads renderers from JSON and probes their indexed access. An effect's life is its emission
 * time plus the life of its last particles, and both the despawning and the finished event wait
 * for that sum.
 */
#include <gtest/gtest.h>

#include "engine/core/Pool.h"
#include "engine/core/Serialization.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

using namespace engine;

namespace {

struct EffectsTest : ::testing::Test {
    Engine engine;
    // With the default step, frames are tenths of a second: Run(6) is 0.6 s.
    void Run(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) engine.Step(dt);
    }
};

// A one-shot puff: 0.5 s of emission, particles living 0.3 s, so 0.8 s in all.
const char* kPuff = R"({
    "name": "Puff",
    "components": [{"type": "ParticleSystem", "duration": 0.5, "startLifetime": 0.3, "rateOverTime": 0,
                    "bursts": [{"time": 0, "count": 12}]},
                   {"type": "AutoDespawn"}],
    "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "duration": 0.2, "startLifetime": 0.1}]}]
})";

}  // namespace

TEST_F(EffectsTest, PooledEffectDespawnsItselfAfterItsDurationAndComesBackFresh) {
    Resources::AddPrefab("Effects/Puff", Json::parse(kPuff));
    // The second round takes back the object the first one returned. A burst of 12 and not more,
    // and one free object at the end, show that it was reset and reused.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GameObject* fx = Pool::Spawn("Effects/Puff", {1, 0, 0}, math::Identity());
        ASSERT_NE(fx, nullptr);
        auto* ps = fx->GetComponent<ParticleSystem>();
        EXPECT_TRUE(ps->isPlaying());
        Run(1);
        EXPECT_EQ(ps->particleCount(), 12);
        Run(6);  // 0.7 s: emission over, the last particles still alive
        EXPECT_TRUE(fx->activeSelf());
        // Nine frames in all, 0.9 s. The child is done after 0.2 + 0.1 = 0.3 s, so the parent's
        // 0.8 s decides.
        Run(2);  // past 0.8 s
        EXPECT_FALSE(fx->activeSelf());
        EXPECT_FALSE(Pool::Get().IsSpawned(fx));
        EXPECT_EQ(Pool::Get().FreeCount("Effects/Puff"), 1u);
    }
    // Made outside the pool, the same effect is destroyed instead.
    GameObject* loose = Instantiate("Effects/Puff");
    // The Ref turns false once its object is destroyed, where the raw pointer would dangle.
    Ref<GameObject> ref(loose);
    Run(10);
    EXPECT_FALSE(ref);
}

TEST_F(EffectsTest, ParticleSystemPlayStopAndOneShotEnd) {
    auto* go = GameObject::Create("Smoke");
    // Switched off while the fields are set, so that playOnAwake is already false when the system
    // wakes.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->loop = true;
    ps->duration = 1;
    ps->rateOverTime = 20;
    ps->startLifetime = 0.5f;
    go->SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
    int finished = 0;
    auto sub = ps->finished.Subscribe([&] { ++finished; });
    ps->Play();
    Run(30);  // 3 s of a looping emitter
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_NEAR(ps->particleCount(), 10, 1);  // 20 a second living 0.5 s
    // A plain Stop ends only the emission. Living particles play out, so the system is still
    // running though no longer playing.
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsRunning());
    Run(6);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    // Three passes of the 1 s loop did not raise finished. It came once, after the stop, when the
    // last particles were gone.
    EXPECT_EQ(finished, 1);

    // The same seed gives the same particles.
    auto* twin = GameObject::Create("Twin")->AddComponent<ParticleSystem>();
    twin->loop = true;
    twin->rateOverTime = 20;
    twin->startLifetime = 0.5f;
    for (auto* p : {ps, twin}) {
        p->seed = 42;
        // Clearing removes particles from earlier play, so both systems start empty with the same
        // seed before Play.
        p->Stop(false, ParticleStop::StopEmittingAndClear);
        p->Play();
    }
    Run(3);
    // The counts must match before the loop below indexes both lists by one of them.
    ASSERT_EQ(twin->particleCount(), ps->particleCount());
    for (int i = 0; i < ps->particleCount(); ++i)
        EXPECT_EQ(twin->particles()[i].position, ps->particles()[i].position);
}

TEST_F(EffectsTest, RendererDataLoadsFromContentWithCheckedAccess) {
    Resources::AddPrefab("Props/Saw", Json::parse(R"({
        "name": "Saw",
        "components": [
            {"type": "MeshRenderer", "mesh": "Composite",
             "parts": [{"mesh": "Cylinder", "scale": [1, 0.1, 1]}, {"mesh": "Cube", "position": [0, 1, 0], "material": 1}],
             "materials": [{"name": "Blade", "color": "#C0C0C0"}, {"name": "Screen", "color": [1, 0, 0, 0], "emission": [1, 0, 0]}]},
            {"type": "TextMesh", "text": "Saw mill", "size": 0.5, "anchor": "LowerCenter"}
        ],
        "children": [{"name": "Belt", "components": [{"type": "LineRenderer", "points": [[0,0,0],[0,0,5]], "startWidth": 0.3,
                                                      "materials": [{"textureOffset": [0.25, 0]}]}]}]
    })"));
    GameObject* saw = Instantiate("Props/Saw");
    ASSERT_NE(saw, nullptr);
    auto* mesh = saw->GetComponent<MeshRenderer>();
    EXPECT_EQ(mesh->mesh, PrimitiveMesh::Composite);
    ASSERT_EQ(mesh->parts.size(), 2u);
    // A part's material is an index into the renderer's materials list, here Screen.
    EXPECT_EQ(mesh->parts[1].material, 1);
    EXPECT_EQ(mesh->GetMaterial(1)->name, "Screen");
    mesh->SetMaterialColor(1, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(mesh->GetMaterialColor(1), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(saw->GetComponent<TextMesh>()->anchor, TextAnchor::LowerCenter);

    auto* belt = saw->transform()->Find("Belt")->gameObject()->GetComponent<LineRenderer>();
    EXPECT_EQ(belt->positionCount(), 2);
    EXPECT_EQ(belt->textureOffset(), Vector2(0.25f, 0));
    belt->SetTextureOffset({0.5f, 0});
    // The offset set on the line is stored in its first material.
    EXPECT_EQ(belt->materials[0].textureOffset, Vector2(0.5f, 0));

    LogCapture log;
    EXPECT_EQ(mesh->GetMaterial(2), nullptr);
    mesh->SetMaterialColor(-1, Color::Black());
    belt->SetPosition(5, {1, 1, 1});
    EXPECT_EQ(belt->GetPosition(5), Vector3(0));
    // One message for each of the four bad calls above: material 2 of two, material -1, and
    // setting and getting point 5 of two. The getters still return, with null or a zero vector.
    EXPECT_EQ(log.Count("out of range"), 4u);

    EXPECT_TRUE(mesh->isVisible());
    mesh->SetEnabled(false);
    EXPECT_FALSE(mesh->isVisible());
}
