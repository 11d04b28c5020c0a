/*
 * Drives a CharacterController through small scenes and checks the position, velocity, grounded
 * state and collision flags it reports. Each scene is built from the fixture's walls, then the
 * engine is stepped and Move is called, because Move works with the delta time of the current
 * frame. No floor collider is built except for one platform, yet the controller is expected to
 * stand at y 0. Many checks compare floats exactly, so a tiny jitter or leftover speed fails them.
 */
#include "PhysicsFixture.h"

using namespace engine;
using phys_test::PhysicsTest;

namespace {

struct ControllerTest : PhysicsTest {
    // A 1 x 2 capsule standing on the ground at `pos`.
    CharacterController* Vehicle(Vector3 pos) {
        auto* g = GameObject::Create("Vehicle");
        g->transform()->SetPosition(pos);
        auto* cc = g->AddComponent<CharacterController>();
        // Lifts the capsule by half its height, so the object's position is at its feet.
        cc->center = Vector3(0, 1, 0);
        return cc;
    }
    // One frame of driving as the game does it: input x speed x dt, plus a little gravity.
    void Drive(CharacterController* cc, Vector3 dir, float speed = 6) {
        // Step comes first so that deltaTime belongs to this frame. At speed 6 and 0.02 s the move
        // is 0.12 along dir and 0.04 down.
        engine.Step(kDt);
        cc->Move(dir * speed * Time::deltaTime() + Vector3(0, -2 * Time::deltaTime(), 0));
    }
};

// Pushing into something for many frames: once blocked, the velocity and position are exact.
struct BlockedCase {
    const char* name;
    Vector3 start;
    Vector3 dir;
    std::vector<std::pair<Vector3, Vector3>> walls;  // centre, size
};

}  // namespace

TEST_F(ControllerTest, BlockedOrIdleControllerReportsExactlyZero) {
    const BlockedCase cases[] = {
        {"wall ahead", {0, 0, 0}, {1, 0, 0}, {{{3, 1, 0}, {1, 4, 8}}}},
        {"rotated wall", {0, 0, 0}, glm::normalize(Vector3(1, 0, 1)), {}},
        {"corner",
         {0, 0, 0},
         glm::normalize(Vector3(1, 0, 1)),
         {{{3, 1, 0}, {1, 4, 8}}, {{0, 1, 3}, {8, 4, 1}}}},
        {"idle on the ground", {0, 0, 0}, {0, 0, 0}, {}},
        {"far from the origin", {4000, 0, -3000}, {0, 0, -1}, {{{4000, 1, -3003}, {8, 4, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> made;
        for (auto& [centre, size] : c.walls) made.push_back(Wall("Wall", centre, size));
        // BlockedCase has no field for rotation, so this wall is made by hand. The 45-degree yaw
        // turns its thin side to face the diagonal path.
        if (std::string(c.name) == "rotated wall") {
            auto* w = Wall("Wall", {2.5f, 1, 2.5f}, {8, 4, 1});
            w->transform()->SetRotation(math::Euler(0, 45, 0));
            made.push_back(w);
        }
        auto* cc = Vehicle(c.start);
        made.push_back(cc->gameObject());
        // Sixty frames cover up to 7.2 units, more than the free path in every blocked case. For
        // "wall ahead" the near face is at x 2.5, so a capsule of radius 0.5 stops near x 2.
        for (int i = 0; i < 60; ++i) Drive(cc, c.dir);
        Vector3 rest = cc->transform()->position();
        for (int i = 0; i < 5; ++i) {
            Drive(cc, c.dir);
            EXPECT_EQ(cc->velocity(), Vector3(0));
            EXPECT_EQ(cc->transform()->position(), rest);
        }
        EXPECT_TRUE(cc->isGrounded());
        // The cases share one engine, so walls left behind would block the next case.
        for (auto* g : made) Destroy(g);
    }
}

TEST_F(ControllerTest, OpenGroundGivesTheCommandedVelocityAndWallsOnlyKeepTheSlide) {
    auto* cc = Vehicle({0, 0, 0});
    Drive(cc, {0, 0, 1});
    Vector3 v = cc->velocity();
    EXPECT_NEAR(v.z, 6.0f, 1e-3f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);  // gravity is taken by the ground
    EXPECT_EQ(cc->transform()->position().y, 0.0f);
    EXPECT_TRUE(cc->isGrounded());

    // Diagonal into a wall along z: only the x part is left.
    Wall("Wall", {0, 1, 1.6f}, {20, 4, 1});
    // The wall's near face is at z 1.1, which stops the centre near z 0.6. Starting from z 0.12
    // with about 0.085 per frame, contact comes within six of the ten frames.
    for (int i = 0; i < 10; ++i) Drive(cc, glm::normalize(Vector3(1, 0, 1)));
    v = cc->velocity();
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_NEAR(v.x, 6.0f / std::sqrt(2.0f), 1e-3f);
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
}

TEST_F(ControllerTest, VelocityFallsToZeroAFrameAfterTheLastMove) {
    auto* cc = Vehicle({0, 0, 0});
    Drive(cc, {1, 0, 0});
    engine.Step(kDt);  // nobody moved it this frame: last frame's velocity still holds
    EXPECT_GT(glm::length(cc->velocity()), 5.0f);
    engine.Step(kDt);
    EXPECT_EQ(cc->velocity(), Vector3(0));
    // Time standing still gives zero, not a division by zero.
    Time::SetTimeScale(0);
    engine.Step(kDt);
    cc->Move({1, 0, 0});
    EXPECT_EQ(cc->velocity(), Vector3(0));
    Time::SetTimeScale(1);
}

TEST_F(ControllerTest, FastMovesDontTunnelAndOnlyStaticSolidsBlock) {
    Wall("Thin", {5, 1, 0}, {0.1f, 4, 8});
    auto* trig = Wall("Trigger", {2, 1, 0}, {1, 4, 8});
    trig->GetComponent<BoxCollider>()->isTrigger = true;
    auto* cart = Wall("Cart", {3, 1, 0}, {1, 4, 8});
    cart->AddComponent<Rigidbody>();
    auto* ignored = Wall("Ignored", {4, 1, 0}, {0.5f, 4, 8}, 9);
    (void)ignored;
    auto* cc = Vehicle({0, 0, 0});
    cc->gameObject()->SetLayer(8);
    Physics::IgnoreLayerCollision(8, 9);
    engine.Step(kDt);
    cc->Move({20, 0, 0});  // one huge step
    // The thin wall's near face is at 4.95, less the capsule radius 0.5 gives 4.45. Had the
    // trigger, the cart or the ignored layer blocked, the stop would be near 1, 2 or 3.25.
    EXPECT_NEAR(cc->transform()->position().x, 5 - 0.05f - 0.5f, 1e-4f);
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
}

TEST_F(ControllerTest, SteppingOntoABoxAndDisabledControllersDontMove) {
    auto* cc = Vehicle({0, 0.5f, 0});
    Wall("Platform", {0, 0.25f, 0}, {4, 0.5f, 4});
    engine.Step(kDt);
    // The platform's top is at y 0.5, exactly under the feet, so the whole downward move is
    // blocked.
    cc->Move({0, -0.1f, 0});
    EXPECT_EQ(cc->velocity(), Vector3(0));
    EXPECT_TRUE(cc->isGrounded());

    LogCapture log;
    cc->SetEnabled(false);
    Vector3 before = cc->transform()->position();
    cc->Move({1, 0, 0});
    // The second call shows that the warning is logged once, not per call.
    cc->Move({1, 0, 0});
    EXPECT_EQ(cc->transform()->position(), before);
    EXPECT_EQ(cc->velocity(), Vector3(0));
    EXPECT_EQ(log.Count("controller is disabled or inactive"), 1u);
}
