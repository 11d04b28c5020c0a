/*
 * Pins when components get their calls and when objects really go away. Recorder components write
 * each call into the shared list from Recorder.h, and the tests compare that list with the exact
 * order expected. Timing depends on where a thing happens: objects made in a scene's build
 * function wake after it returns, Start waits for the next Step, and Destroy takes effect at once
 * outside a frame but later within one. Handles, object searches, transforms and Euler angles are
 * checked as well.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Serialization.h"

using namespace engine;
using testutil::Calls;
using testutil::EarlyRecorder;
using testutil::Recorder;

// Content names this type with a dot, as "testutil.Recorder", in the prefab used further down.
TY_REGISTER(testutil::Recorder);
TY_REGISTER(testutil::EarlyRecorder);

// A second copy of a singleton: it removes itself in Awake.
class SelfRemover : public Component {
public:
    // Outside a frame this frees the object, and the component with it, before Awake returns, so
    // nothing may use a member after this line.
    void Awake() override { Destroy(gameObject()); }
    // Leaves a trace if waking goes on after the object has destroyed itself.
    void OnEnable() override { Calls().push_back("OnEnable:SelfRemover"); }
};
TY_REGISTER(SelfRemover);

namespace {

class Spawner : public Component {
public:
    void Awake() override {
        Calls().push_back("Awake:Spawner");
        auto* g = GameObject::Create("Spawned");
        g->AddComponent<Recorder>()->label = "late";  // label set after its own Awake ran
    }
};

// The call list is shared by the whole test program, so it is emptied before each test.
struct LifecycleTest : ::testing::Test {
    void SetUp() override { Calls().clear(); }
    Engine engine;
};

// The order of the two steps gives the right label only for objects that aren't woken by
// AddComponent, such as those made in a scene's build function. Otherwise Awake logs the default
// "?".
Recorder* Add(GameObject* g, const std::string& label) {
    // Built objects don't wake on AddComponent, so the label is set before Awake.
    auto* r = g->AddComponent<Recorder>();
    r->label = label;
    return r;
}

}  // namespace

// Data is created second yet comes first in every phase because of its execution order of -1000.
// Awake and OnEnable run as a pair for each component, whereas Start, Update and LateUpdate each
// finish for all components before the next phase begins.
TEST_F(LifecycleTest, SceneLoadWakesEverythingBeforeAnyStartInExecutionOrder) {
    engine.RegisterScene("S", [](Scene&, std::string&) {
        auto* a = GameObject::Create("A");
        Add(a, "A");
        auto* b = GameObject::Create("B");
        b->AddComponent<EarlyRecorder>()->label = "Data";
        auto* c = GameObject::Create("C", a->transform());
        Add(c, "C");
        auto* off = GameObject::Create("Off");
        Add(off, "Off");
        // Switched off after its component was added but before the build function returns, so Off
        // never wakes and is missing from both lists.
        off->SetActive(false);
        return true;
    });
    ASSERT_TRUE(engine.LoadScene("S"));
    std::vector<std::string> expected{"Awake:Data", "OnEnable:Data", "Awake:A", "OnEnable:A", "Awake:C", "OnEnable:C"};
    EXPECT_EQ(Calls(), expected);
    Calls().clear();
    engine.Step(1.0f / 60);
    std::vector<std::string> frame{"Start:Data", "Start:A", "Start:C", "Update:Data", "Update:A", "Update:C",
                                   "LateUpdate:Data", "LateUpdate:A", "LateUpdate:C"};
    EXPECT_EQ(Calls(), frame);
}

TEST_F(LifecycleTest, ObjectSpawnedDuringAwakeWakesAtOnceAndStartsBeforeFirstUpdate) {
    engine.RegisterScene("S", [](Scene&, std::string&) {
        GameObject::Create("Sp")->AddComponent<Spawner>();
        return true;
    });
    ASSERT_TRUE(engine.LoadScene("S"));
    // Spawned wakes inside AddComponent, before Spawner can set the label, hence the "?".
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Awake:Spawner", "Awake:?", "OnEnable:?"}));
    Calls().clear();
    engine.Step(0.016f);
    // Start comes with the next frame and already sees the label "late".
    EXPECT_EQ(testutil::Filter("Start"), (std::vector<std::string>{"Start:late"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndDeactivationDisables) {
    auto* g = GameObject::Create("G");
    // Switched off before the component is added, so that Awake waits and the label can be set
    // first.
    g->SetActive(false);
    auto* r = g->AddComponent<Recorder>();
    r->label = "g";
    EXPECT_TRUE(Calls().empty());
    g->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Awake:g", "OnEnable:g"}));
    engine.Step(0.016f);
    // Clears the first frame's Start and Update, leaving only what the off and on switch causes.
    Calls().clear();
    g->SetActive(false);
    g->SetActive(true);
    engine.Step(0.016f);
    // No second Awake or Start.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnDisable:g", "OnEnable:g", "Update:g", "LateUpdate:g"}));
}

// Awake depends on the object being active, not on the component being enabled; OnEnable, Start
// and the frame calls need both.
TEST_F(LifecycleTest, DisabledComponentAwakesButDoesNotStartUntilEnabled) {
    auto* g = GameObject::Create("G");
    g->SetActive(false);
    auto* r = g->AddComponent<Recorder>();
    r->label = "r";
    r->SetEnabled(false);
    g->SetActive(true);
    engine.Step(0.016f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Awake:r"}));
    r->SetEnabled(true);
    engine.Step(0.016f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Awake:r", "OnEnable:r", "Start:r", "Update:r", "LateUpdate:r"}));
}

// Destroying a parent in Update leaves it usable for the rest of the frame. Afterwards handles to
// it and to its child are empty.
TEST_F(LifecycleTest, DestroyIsDeferredAndEmptiesHandles) {
    struct Killer : Component {
        Ref<GameObject> target;
        void Update() override {
            if (target) {
                Destroy(target.Get());
                // Reads the handle right after Destroy: within a frame it must still be filled.
                Calls().push_back(target ? "still-there" : "gone");
            }
        }
    };
    auto* victim = GameObject::Create("Victim");
    Add(victim, "v");
    auto* child = GameObject::Create("Child", victim->transform());
    Add(child, "c");
    // Destroy is never called on the child, so this handle shows that the whole tree went.
    Ref<GameObject> childRef(child);
    auto* k = GameObject::Create("K")->AddComponent<Killer>();
    k->target = victim;
    engine.Step(0.016f);
    EXPECT_FALSE(k->target);
    EXPECT_FALSE(childRef);
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "still-there"), Calls().end());
    // The last four calls: the whole tree is disabled, parent first, before any part of it is
    // destroyed.
    auto tail = std::vector<std::string>(Calls().end() - 4, Calls().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"OnDisable:v", "OnDisable:c", "OnDestroy:v", "OnDestroy:c"}));
    // LateUpdate of the victim still ran in the frame it was destroyed.
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "LateUpdate:v"), Calls().end());
}

// The old handle must not come to life for an object created later, even one that takes over the
// freed place.
TEST_F(LifecycleTest, HandleStaysEmptyWhenSlotIsReused) {
    auto* a = GameObject::Create("A");
    Ref<GameObject> ra(a);
    engine.Destroy(a);  // outside a frame: now
    EXPECT_FALSE(ra);
    auto* b = GameObject::Create("B");
    EXPECT_FALSE(ra);
    EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(LifecycleTest, ObjectDestroyingItselfInAwakeOutsideAFrameIsGoneAtOnce) {
    // Outside a frame the destroy runs inside Awake: waking must not touch the freed component.
    Resources::AddPrefab("Memory/SelfRemover", Json::parse(R"({"name": "Twin", "components": [
        {"type": "SelfRemover"}, {"type": "testutil.Recorder", "label": "sibling"}]})"));
    GameObject* go = Instantiate("Memory/SelfRemover");
    // Checked through a handle, as the returned pointer can't tell whether the object still lives.
    EXPECT_FALSE(Ref<GameObject>(go));
    // Waking has to stop after Awake, so OnEnable never runs on the destroyed component.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "OnEnable:SelfRemover"), 0);
    // One more frame, to run over whatever the destroyed object might have left behind.
    engine.Step(0.016f);
}

TEST_F(LifecycleTest, PauseReachesEveryComponent) {
    Add(GameObject::Create("A"), "a");
    // Drops the calls logged while the object was created.
    Calls().clear();
    engine.SendApplicationPause(true);
    engine.SendApplicationPause(false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Pause:a", "Resume:a"}));
}

// EarlyRecorder derives from Recorder and so counts as one. Its object is inactive, which gives 1
// by default and 2 when inactive objects are included.
TEST_F(LifecycleTest, FindObjectsOfTypeIncludesInactiveAndDerivedOnRequest) {
    auto* a = GameObject::Create("A");
    Add(a, "a");
    auto* b = GameObject::Create("B");
    b->AddComponent<EarlyRecorder>();
    b->SetActive(false);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(engine.FindObjectsOfType<EarlyRecorder>(true).size(), 1u);
    engine.Destroy(a);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 1u);
}

// The parent has a position, a rotation and a scale, so keeping the world pose means recomputing
// all of the child's local values.
TEST_F(LifecycleTest, TransformWorldPoseAndReparenting) {
    auto* p = GameObject::Create("P");
    p->transform()->SetPosition({10, 0, 0});
    p->transform()->SetEulerAngles({0, 90, 0});
    p->transform()->SetLocalScale({2, 2, 2});
    auto* c = GameObject::Create("C");
    c->transform()->SetPosition({10, 0, 5});
    // With true the world pose is kept: the child is 5 units from a parent scaled by 2, so its
    // local distance becomes 5 / 2 = 2.5.
    c->transform()->SetParent(p->transform(), true);
    EXPECT_NEAR(c->transform()->position().z, 5.0f, 1e-4);
    EXPECT_NEAR(glm::length(c->transform()->localPosition()), 2.5f, 1e-4);
    // With false the local values are kept instead, so without a parent the world distance from
    // the origin is now 2.5.
    c->transform()->SetParent(nullptr, false);
    EXPECT_NEAR(glm::length(c->transform()->position()), 2.5f, 1e-4);
    // Cycles are refused.
    c->transform()->SetParent(p->transform());
    LogCapture log;
    // Would make P a child of its own child. It is logged and ignored, leaving both links as they
    // were.
    p->transform()->SetParent(c->transform());
    EXPECT_TRUE(log.Contains("own descendant"));
    EXPECT_EQ(p->transform()->parent(), nullptr);
    EXPECT_EQ(p->transform()->Find("C"), c->transform());
}

// Different Euler angles can describe the same turn, so the rotations are compared and not the
// angles.
TEST(MathTest, EulerRoundTrip) {
    for (Vector3 e : {Vector3(10, 20, 30), Vector3(0, 270, 0), Vector3(45, 0, 90), Vector3(350, 10, 5)}) {
        Vector3 back = math::ToEuler(math::Euler(e));
        Quaternion a = math::Euler(e), b = math::Euler(back);
        // The absolute value is needed because a quaternion and its negative are the same
        // rotation, with a dot product of -1.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
    // Y rotation of 90 turns forward into right.
    Vector3 f = math::Euler(0, 90, 0) * Vector3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.0f, 1e-5);
}
