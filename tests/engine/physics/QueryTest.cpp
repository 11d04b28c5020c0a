/*
 * Tests the scene queries: Raycast, OverlapSphere and CheckSphere. Two tests use small hand-built
 * scenes to pin down reach, layer masks, trigger handling and result order. The third fills a yard
 * with random colliders and compares the world's answers with a plain loop over every shape using
 * the geom functions. Those functions are the reference there, so an error inside them would not
 * be noticed by that comparison.
 */
#include <random>

#include "PhysicsFixture.h"

using namespace engine;
using phys_test::PhysicsTest;

namespace {

struct RayCase {
    const char* name;
    Vector3 origin, dir;
    float maxDistance;
    int mask;
    QueryTriggerInteraction q;
    const char* hitName;  // nullptr: no hit
    // World units from the origin, even when dir is not of unit length; unused when hitName is
    // null.
    float distance;
};

std::vector<std::string> Names(const std::vector<Collider*>& v) {
    std::vector<std::string> out;
    for (auto* c : v) out.push_back(c->gameObject()->name());
    return out;
}

}  // namespace

// Along +x from the origin: a trigger at 3, a sphere on layer 1 at 6, a box on layer 2 at 10.
TEST_F(PhysicsTest, RaycastFindsTheNearestAcceptedColliderWithinReach) {
    Zone("Trigger", {3, 0, 0}, Vector3(1));
    auto* ball = GameObject::Create("Ball");
    ball->SetLayer(1);
    ball->transform()->SetPosition({6, 0, 0});
    ball->AddComponent<SphereCollider>()->radius = 1;
    Wall("Box", {10, 0, 0}, Vector3(2), 2);
    // Masks hold one bit per layer, so no1 accepts everything but layer 1, where the ball is.
    const int all = kAllLayers, no1 = ~(1 << 1);
    using Q = QueryTriggerInteraction;
    // Expected distances are to the near surface: the trigger of size 1 at 3 gives 2.5, the ball
    // of radius 1 at 6 gives 5, the box of size 2 at 10 gives 9. The masked case uses a direction
    // of length 2 and still expects 9. A ray that starts inside the ball passes it by and reaches
    // the box 3 further on.
    const RayCase cases[] = {
        {"trigger first by default", {0, 0, 0}, {1, 0, 0}, 100, all, Q::UseGlobal, "Trigger", 2.5f},
        {"triggers ignored", {0, 0, 0}, {1, 0, 0}, 100, all, Q::Ignore, "Ball", 5},
        {"layer masked out", {0, 0, 0}, {2, 0, 0}, 100, no1, Q::Ignore, "Box", 9},
        {"too short", {0, 0, 0}, {1, 0, 0}, 4.9f, all, Q::Ignore, nullptr, 0},
        {"from inside the ball", {6, 0, 0}, {1, 0, 0}, 100, all, Q::Ignore, "Box", 3},
        {"backwards", {20, 0, 0}, {-1, 0, 0}, 100, all, Q::Ignore, "Box", 9},
        {"miss above", {0, 5, 0}, {1, 0, 0}, 100, all, Q::Collide, nullptr, 0},
        {"down onto the box", {10, 50, 0}, {0, -1, 0}, 100, all, Q::Collide, "Box", 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.dir, hit, c.maxDistance, c.mask, c.q);
        ASSERT_EQ(got, c.hitName != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name(), c.hitName);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        Vector3 d = glm::normalize(c.dir);
        EXPECT_NEAR(glm::distance(hit.point, c.origin + d * c.distance), 0, 1e-4f);
        EXPECT_NEAR(glm::dot(hit.normal, -d), 1, 1e-4f);  // all these hits are head-on
    }
    // The short Raycast call follows this global setting, so the trigger at 2.5 is now skipped and
    // the ball is nearest.
    world.queriesHitTriggers = false;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Ball");

    LogCapture log;
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0), hit));
    EXPECT_TRUE(log.Contains("zero direction"));
}

TEST_F(PhysicsTest, OverlapSphereHonoursMaskAndTriggersAndReturnsCreationOrder) {
    // The ground's top is at y 0. The first sphere below has its centre at 0.14 and radius 0.28,
    // so it dips 0.14 into it.
    Wall("Ground", {0, -0.5f, 0}, {100, 1, 100}, 3);
    Wall("Crate", {1, 0.5f, 0}, Vector3(1), 0);
    Zone("Zone", {0, 0, 0});
    Wall("FarCrate", {5, 0.5f, 0}, Vector3(1), 0);
    const int groundOnly = 1 << 3;
    EXPECT_EQ(
        Names(Physics::OverlapSphere({0, 0.14f, 0}, 0.28f, groundOnly, QueryTriggerInteraction::Ignore)),
        (std::vector<std::string>{"Ground"}));
    EXPECT_EQ(
        Names(Physics::OverlapSphere({0.5f, 0.5f, 0}, 0.6f, kAllLayers, QueryTriggerInteraction::Ignore)),
        (std::vector<std::string>{"Ground", "Crate"}));
    EXPECT_EQ(Names(Physics::OverlapSphere({0.5f, 0.5f, 0}, 0.6f)),
              (std::vector<std::string>{"Ground", "Crate", "Zone"}));
    EXPECT_FALSE(Physics::CheckSphere({0, 2, 0}, 0.5f, groundOnly, QueryTriggerInteraction::Ignore));
    // Moving an object between frames moves its collider.
    GameObject::Find("FarCrate")->transform()->SetPosition({0, 2, 0});
    // No frame is stepped in between, so the query itself has to pick up the new position.
    EXPECT_TRUE(Physics::CheckSphere({0, 2, 0}, 0.1f));
}

// The grid must never change an answer: compare with every collider tested one by one.
TEST_F(PhysicsTest, BroadPhaseAgreesWithBruteForceOnARandomYard) {
    // A fixed seed repeats the same yard on every run of a build, so a failing ray or sphere index
    // can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-60, 60), size(0.2f, 6), ang(0, 360), unit(-1, 1);
    std::vector<Collider*> all;
    for (int i = 0; i < 300; ++i) {
        auto* g = GameObject::Create("C" + std::to_string(i));
        // Heights are squeezed to within 6 of zero, which keeps the colliders near the query
        // spheres centred at y 0.
        g->transform()->SetPosition({pos(rng), pos(rng) * 0.1f, pos(rng)});
        g->transform()->SetRotation(math::Euler(ang(rng), ang(rng), ang(rng)));
        Collider* c;
        switch (i % 4) {
            case 0:
                c = g->AddComponent<BoxCollider>();
                static_cast<BoxCollider*>(c)->size = {size(rng), size(rng), size(rng)};
                break;
            case 1:
                c = g->AddComponent<SphereCollider>();
                static_cast<SphereCollider*>(c)->radius = size(rng) * 0.5f;
                break;
            case 2: {
                auto* cap = g->AddComponent<CapsuleCollider>();
                cap->radius = size(rng) * 0.3f;
                cap->height = size(rng) * 2;
                // In this branch i is 2, 6, 10 and so on, and i % 3 then gives 2, 0, 1, so all
                // three axes occur.
                cap->axis = static_cast<CapsuleAxis>(i % 3);
                c = cap;
                break;
            }
            default:
                c = g->AddComponent<BoxCollider>();
                static_cast<BoxCollider*>(c)->size = {80, 0.5f, 3};
                break;  // spans many cells
        }
        all.push_back(c);
    }
    std::vector<geom::Shape> shapes;
    // Taken once, in the same order as all. This stays valid because nothing moves after this
    // point.
    for (auto* c : all) shapes.push_back(c->WorldShape());
    for (int i = 0; i < 150; ++i) {
        Vector3 o{pos(rng), pos(rng) * 0.2f, pos(rng)};
        Vector3 d = glm::normalize(Vector3(unit(rng), unit(rng) * 0.3f, unit(rng)));
        // Every third ray is endless, which the grid walk must also finish.
        float reach = i % 3 == 0 ? std::numeric_limits<float>::infinity() : 40.0f;
        float bestDistance = reach;
        bool any = false;
        for (auto& s : shapes) {
            float t;
            Vector3 n;
            // The best distance so far is passed as the reach, so a later shape can only hit if it
            // is no farther away.
            if (geom::Raycast(s, o, d, bestDistance, t, n)) {
                bestDistance = std::min(bestDistance, t);
                any = true;
            }
        }
        RaycastHit hit;
        ASSERT_EQ(Physics::Raycast(o, d, hit, reach), any) << "ray " << i;
        if (any) {
            // Compares distances, not colliders, so a tie between two surfaces does not matter.
            EXPECT_NEAR(hit.distance, bestDistance, 1e-4f) << "ray " << i;
            RaycastHit own;
            EXPECT_TRUE(hit.collider->Raycast(o, d, own, reach));
        }

        Vector3 centre{pos(rng), 0, pos(rng)};
        float r = size(rng);
        std::vector<Collider*> expected;
        // Walks in creation order, since the comparison below also checks the order of the
        // results.
        for (size_t k = 0; k < all.size(); ++k)
            if (geom::Overlap(shapes[k], geom::Shape::Sphere(centre, r))) expected.push_back(all[k]);
        ASSERT_EQ(Physics::OverlapSphere(centre, r), expected) << "sphere " << i;
    }
}
