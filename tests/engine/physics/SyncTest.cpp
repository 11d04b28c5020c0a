/*
 * Makes sure that queries and trigger contacts see the current state of colliders after moves,
 * re-parenting, switching off and on, layer changes and shape edits. Three objects lie east, north
 * and west of the origin, and a ray from the origin measures how far away each one is. The list of
 * changes runs twice, first with queries straight after each change and then with a frame in
 * between. A trigger zone moved onto a body finally covers the contact side.
 */
#include "PhysicsFixture.h"

using namespace engine;
using phys_test::PhysicsTest;

namespace {
// Distance to the first solid collider along the ray, or -1.
float HitAt(Vector3 origin, Vector3 dir, int mask = kAllLayers) {
    RaycastHit hit;
    return Physics::Raycast(origin, dir, hit, 100, mask, QueryTriggerInteraction::Ignore) ? hit.distance : -1;
}
}  // namespace

// Colliders are re-read only when something about them changed; each kind of change must
// still reach the queries and the trigger contacts, in a frame and between frames.
TEST_F(PhysicsTest, EveryKindOfChangeStillReachesTheColliders) {
    const Vector3 east(1, 0, 0), north(0, 0, 1), west(-1, 0, 0);
    auto* wall = Wall("Wall", {5, 0, 0}, Vector3(1));
    auto* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0, 0, 10});
    auto* other = GameObject::Create("OtherHolder");
    other->transform()->SetPosition({0, 0, 20});
    auto* crate = Wall("Crate", {0, 0, 0}, Vector3(1));
    // Passing false keeps the local position, so the crate jumps to its holder at z 10.
    crate->transform()->SetParent(holder->transform(), false);
    auto* post = Wall("Post", {-5, 0, 0}, Vector3(1));
    Frame();
    ASSERT_FLOAT_EQ(HitAt({0, 0, 0}, east), 4.5f);
    ASSERT_FLOAT_EQ(HitAt({0, 0, 0}, north), 9.5f);
    ASSERT_FLOAT_EQ(HitAt({0, 0, 0}, west), 4.5f);

    struct Case {
        const char* name;
        std::function<void()> change;
        Vector3 dir;
        int mask;
        float expected;
    };
    // The cases build on each other and must stay in this order. The crate first moves to the
    // other holder at z 20, giving 19.5, then follows it to z 30, giving 29.5, and with a depth of
    // 3 its face comes to 28.5. The layer case expects -1 because the mask leaves out layer 4; a
    // stale layer would still give 7.5.
    const Case cases[] = {
        {"static collider moved", [&] { wall->transform()->SetPosition({8, 0, 0}); }, east, kAllLayers, 7.5f},
        {"re-parented", [&] { crate->transform()->SetParent(other->transform(), false); }, north, kAllLayers, 19.5f},
        {"its parent moved", [&] { other->transform()->SetPosition({0, 0, 30}); }, north, kAllLayers, 29.5f},
        {"moved while switched off, then on again",
         [&] {
             post->GetComponent<BoxCollider>()->SetEnabled(false);
             post->transform()->SetPosition({-9, 0, 0});
             post->GetComponent<BoxCollider>()->SetEnabled(true);
         },
         west, kAllLayers, 8.5f},
        {"moved while its object was inactive, then active again",
         [&] {
             post->SetActive(false);
             post->transform()->SetPosition({-7, 0, 0});
             post->SetActive(true);
         },
         west, kAllLayers, 6.5f},
        {"layer changed", [&] { wall->SetLayer(4); }, east, ~(1 << 4), -1},
        {"shape edited", [&] { crate->GetComponent<BoxCollider>()->size = {1, 1, 3}; }, north, kAllLayers, 28.5f},
    };
    for (bool inFrame : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inFrame ? ", then a frame" : ""));
            c.change();
            if (inFrame) Frame();
            EXPECT_FLOAT_EQ(HitAt({0, 0, 0}, c.dir, c.mask), c.expected);
        }
        // Back to the start for the second round.
        wall->SetLayer(0);
        wall->transform()->SetPosition({5, 0, 0});
        crate->transform()->SetParent(holder->transform(), false);
        crate->GetComponent<BoxCollider>()->size = Vector3(1);
        other->transform()->SetPosition({0, 0, 20});
        post->transform()->SetPosition({-5, 0, 0});
        Frame();
        ASSERT_FLOAT_EQ(HitAt({0, 0, 0}, east), 4.5f);
        ASSERT_FLOAT_EQ(HitAt({0, 0, 0}, north), 9.5f);
    }

    // A trigger zone moved onto a resting body: the contact is found at the next step.
    auto* zone = Zone("Zone", {0, 50, 0});
    Body("Ball", {0, -50, 0});
    Frame();
    // Zone and ball are 100 apart here, so an entry would mean a false contact.
    EXPECT_TRUE(TakeLog().empty());
    zone->transform()->SetPosition({0, -50, 0});
    Frame();
    // Both objects carry a TriggerLog, so one contact gives two entries, the zone's first.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Enter:Zone:Ball", "Enter:Ball:Zone"}));
}
