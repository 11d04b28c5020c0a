/*
 * Steps a physics world frame by frame and checks which trigger enter, stay and exit callbacks
 * arrive, to whom and in what order. The tests place objects with the fixture's helpers, move,
 * disable, reparent or destroy them, and call Frame, because contacts are compared there and not
 * at the moment of a change. TakeLog then returns the lines gathered since it was last called, so
 * a check also covers quiet frames before it. A line reads event, label of the listening
 * component, name of the other object.
 */
#include <functional>

#include "PhysicsFixture.h"
#include "engine/core/Pool.h"

using namespace engine;
using phys_test::PhysicsTest;
using phys_test::TriggerLog;
using Lines = std::vector<std::string>;

namespace {

// Deactivates the object it hits, from inside the enter callback.
class Deactivator : public Component {
public:
    // Runs while an enter is still being delivered, so the pair's later callbacks meet an object
    // that is already inactive.
    void OnTriggerEnter(Collider* o) override { o->gameObject()->SetActive(false); }
};

}  // namespace

TEST_F(PhysicsTest, EnterStayExitReachEveryComponentOfBothObjectsInOrder) {
    auto* zone = Zone("Zone", {0, 0, 0});
    auto* second = zone->AddComponent<TriggerLog>();
    second->label = "Zone2";
    second->SetEnabled(false);  // disabled components still hear their colliders
    auto* mover = Body("Mover", {5, 0, 0});

    Frame();
    EXPECT_TRUE(TakeLog().empty());
    mover->transform()->SetPosition({0.5f, 0, 0});
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Enter:Zone:Mover", "Enter:Zone2:Mover", "Enter:Mover:Zone"}));
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Stay:Zone:Mover", "Stay:Zone2:Mover", "Stay:Mover:Zone"}));
    mover->transform()->SetPosition({1.4f, 0, 0});  // 0.1 past the face: still in
    Frame();
    EXPECT_EQ(TakeLog().size(), 3u);
    mover->transform()->SetPosition({1.5f, 0, 0});  // touching only
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Exit:Zone:Mover", "Exit:Zone2:Mover", "Exit:Mover:Zone"}));
    Frame();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PhysicsTest, ExitsComeBeforeEntersAndPairsGoInCreationOrder) {
    Zone("A", {0, 0, 0});
    Zone("B", {10, 0, 0});
    auto* m1 = Body("M1", {0, 0, 0});
    auto* m2 = Body("M2", {0, 0, 0.2f});
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Enter:A:M1", "Enter:M1:A", "Enter:A:M2", "Enter:M2:A"}));
    // M2 moves first, yet M1 still leads in both halves of the expected list, so order follows
    // creation and not the moves.
    m2->transform()->SetPosition({10, 0, 0});
    m1->transform()->SetPosition({10, 0, 0.2f});
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Exit:A:M1", "Exit:M1:A", "Exit:A:M2", "Exit:M2:A", "Enter:B:M1",
                                "Enter:M1:B", "Enter:B:M2", "Enter:M2:B"}));
}

TEST_F(PhysicsTest, ContactsNeedABodyOnTheObjectOrAParent) {
    Zone("Zone", {0, 0, 0});
    auto* still = GameObject::Create("Static");
    still->AddComponent<SphereCollider>();
    still->AddComponent<TriggerLog>();
    Frame();
    EXPECT_TRUE(TakeLog().empty());

    auto* vehicle = GameObject::Create("Vehicle");
    vehicle->transform()->SetPosition({20, 0, 0});
    vehicle->AddComponent<CharacterController>();
    auto* bumper = GameObject::Create("Bumper", vehicle->transform());
    // The bumper has no body of its own and takes part through the parent's CharacterController,
    // unlike the static sphere above.
    bumper->AddComponent<BoxCollider>();
    bumper->AddComponent<TriggerLog>();
    vehicle->AddComponent<TriggerLog>();
    Frame();
    vehicle->transform()->SetPosition({0, 0, 0});
    Frame();
    EXPECT_EQ(TakeLog(),
              (Lines{"Enter:Zone:Vehicle", "Enter:Vehicle:Zone", "Enter:Zone:Bumper", "Enter:Bumper:Zone"}));
    // Colliders of one body never touch each other, and a body's solid colliders only meet triggers.
    EXPECT_FALSE(
        world.InContact(vehicle->GetComponent<CharacterController>(), bumper->GetComponent<BoxCollider>()));
    // Zone with the controller and Zone with the bumper make two; the static sphere adds none
    // though it also sits in the zone.
    EXPECT_EQ(world.contactCount(), 2u);
}

// How a contact ends when one side is switched off, and whether an exit is sent.
struct EndCase {
    const char* name;
    std::function<void(GameObject* zone, GameObject* mover)> act;
    bool exit;
};

TEST_F(PhysicsTest, SwitchingOffEndsContactsByTheDocumentedRules) {
    // Disabling a collider leaves its object active and is announced; deactivating or destroying
    // ends the contact silently. The last case does both before a frame passes, and the silent
    // rule wins.
    const EndCase cases[] = {
        {"mover collider disabled",
         [](GameObject*, GameObject* m) { m->GetComponent<Collider>()->SetEnabled(false); }, true},
        {"zone collider disabled",
         [](GameObject* z, GameObject*) { z->GetComponent<Collider>()->SetEnabled(false); }, true},
        {"mover deactivated", [](GameObject*, GameObject* m) { m->SetActive(false); }, false},
        {"zone deactivated", [](GameObject* z, GameObject*) { z->SetActive(false); }, false},
        {"mover's parent deactivated",
         [](GameObject*, GameObject* m) { m->transform()->parent()->gameObject()->SetActive(false); }, false},
        {"mover destroyed", [](GameObject*, GameObject* m) { Destroy(m); }, false},
        {"zone collider destroyed", [](GameObject* z, GameObject*) { Destroy(z->GetComponent<Collider>()); },
         false},
        {"disabled then deactivated",
         [](GameObject*, GameObject* m) {
             m->GetComponent<Collider>()->SetEnabled(false);
             m->SetActive(false);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* holder = GameObject::Create("Holder");
        auto* zone = Zone("Zone", {0, 0, 0});
        auto* mover = Body("Mover", {0, 0, 0});
        mover->transform()->SetParent(holder->transform());
        Frame();
        ASSERT_EQ(TakeLog().size(), 2u);
        c.act(zone, mover);
        Frame(2);
        Lines expected;
        if (c.exit) expected = {"Exit:Zone:Mover", "Exit:Mover:Zone"};
        EXPECT_EQ(TakeLog(), expected);
        EXPECT_EQ(world.contactCount(), 0u);
        // Cleanup goes through the holder because one case has already destroyed the mover itself.
        // The frame and the discarded log keep leftovers out of the next case.
        Destroy(holder);
        Destroy(zone);
        Frame();
        TakeLog();
    }
}

TEST_F(PhysicsTest, ReactivatedInsideEntersAgainAndAQuickToggleSendsNothing) {
    auto* zone = Zone("Zone", {0, 0, 0});
    auto* mover = Body("Mover", {0, 0, 0});
    Frame();
    TakeLog();
    // The log is not read until after reactivation, so the expected list also proves that
    // deactivating sent no exit. A contact dropped this way starts again with an enter, not a
    // stay.
    mover->SetActive(false);
    Frame();
    mover->SetActive(true);
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Enter:Zone:Mover", "Enter:Mover:Zone"}));

    auto* col = zone->GetComponent<Collider>();
    // Both switches fall between two frames, so the comparison finds the contact unbroken and
    // reports a stay.
    col->SetEnabled(false);
    col->SetEnabled(true);
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Stay:Zone:Mover", "Stay:Mover:Zone"}));
}

TEST_F(PhysicsTest, PooledObjectDespawnedInAZoneLeavesNoExitBehind) {
    auto* zone = Zone("Zone", {0, 0, 0});
    (void)zone;
    auto* templ = Body("Log", {50, 0, 0});
    templ->SetActive(false);
    GameObject* log = Pool::Spawn(templ, {0, 0, 0}, math::Identity());
    ASSERT_NE(log, nullptr);
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Enter:Zone:Log", "Enter:Log:Zone"}));
    Pool::Despawn(log);
    Frame();
    // The pool hands back the same object 30 units away. If its old contact had survived the
    // despawn, an exit could appear here.
    GameObject* again = Pool::Spawn(templ, {30, 0, 0}, math::Identity());
    EXPECT_EQ(again, log);
    Frame();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PhysicsTest, CallbackThatDeactivatesTheOtherSideStopsItsEventsSafely) {
    auto* zone = Zone("Zone", {0, 0, 0});
    // Added after the zone's own TriggerLog, so that one writes its line before the mover is
    // switched off.
    zone->AddComponent<Deactivator>();
    auto* mover = Body("Mover", {0, 0, 0});
    Frame();
    // The zone's own components hear the enter; the mover is switched off before its turn.
    EXPECT_EQ(TakeLog(), (Lines{"Enter:Zone:Mover"}));
    EXPECT_FALSE(mover->activeSelf());
    Frame(2);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(world.contactCount(), 0u);
}

TEST_F(PhysicsTest, ReparentingUnderABodyMakesAStaticColliderMove) {
    Zone("Zone", {0, 0, 0});
    auto* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition({0.5f, 0, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<phys_test::TriggerLog>();
    Frame();
    EXPECT_TRUE(TakeLog().empty());
    auto* truck = GameObject::Create("Truck");
    truck->transform()->SetPosition({30, 0, 0});
    truck->AddComponent<Rigidbody>();
    // The crate keeps its world position at 0.5 although its new parent stands at 30, which is why
    // the next frame finds it inside the zone.
    crate->transform()->SetParent(truck->transform());
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Enter:Zone:Crate", "Enter:Crate:Zone"}));
    // Moves the truck 30 units on, carrying the crate from 0.5 to about 30.5 and out of the zone.
    truck->GetComponent<Rigidbody>()->MovePosition({60, 0, 0});
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"Exit:Zone:Crate", "Exit:Crate:Zone"}));
}
