/*
 * Checks how JSON scenes and prefabs become objects, and what happens when they can't.
 * DataTestThing has a field of each kind under test; its Describe ties JSON keys to members, and
 * the fixture scenes fill them in. The tests then follow the loaded data through reference
 * resolving, prefab overrides, failed loads, scene switching, pooling and cloning. Scenes load by
 * name through the build list set in the fixture, so a scene absent from that list can't be used
 * here.
 */
#include <gtest/gtest.h>

#include "engine/core/Pool.h"
#include "engine/core/Serialization.h"

using namespace engine;

// Scene files may give these by name or by number, so both the names in TY_ENUM and the values are
// part of the content format. A name outside the table, such as "Epic", is a load error.
enum class DataTier { Common = 0, Rare = 1 };
TY_ENUM(DataTier, {DataTier::Common, "Common"}, {DataTier::Rare, "Rare"});

// A plain record, not a component: it is read through its own Describe, and errors inside it carry
// a dotted path such as 'stats.money'.
struct DataStats {
    std::string name;
    int money = 0;
    DataTier type = DataTier::Common;  // a nested record may have a field called "type"
    static void Describe(TypeBuilder<DataStats>& t) {
        t.Field("name", &DataStats::name);
        t.Field("money", &DataStats::money);
        t.Field("type", &DataStats::type);
    }
};

// The component that fixture scenes and in-memory prefabs name as "DataTestThing". The counters
// enables, disables and starts are left out of Describe, so content can't set them and they
// reflect only the lifecycle calls.
class DataTestThing : public Component {
public:
    static constexpr const char* kTypeName = "DataTestThing";
    int count = 0;
    float speed = 1;
    std::string title;
    DataTier kind = DataTier::Common;
    Vector3 offset{0, 0, 0};
    Color tint;
    std::vector<DataTier> tiers;
    // References are written in content as paths or ids and resolved to live objects while
    // loading. One that finds nothing, or finds an object lacking the wanted component, stops the
    // load.
    Ref<Transform> target;
    std::vector<Ref<GameObject>> targets;
    DataStats stats;
    std::vector<DataStats> statsList;
    AssetPath asset;
    Ref<DataTestThing> other;
    Ref<GameObject> self;
    int enables = 0, disables = 0, starts = 0;
    // The strings are the keys used in content. Renaming one breaks the fixtures, because a key
    // that isn't described here is reported as an unknown field, as 'cuont' is below.
    static void Describe(TypeBuilder<DataTestThing>& t) {
        t.Field("count", &DataTestThing::count);
        t.Field("speed", &DataTestThing::speed);
        t.Field("title", &DataTestThing::title);
        t.Field("kind", &DataTestThing::kind);
        t.Field("offset", &DataTestThing::offset);
        t.Field("tint", &DataTestThing::tint);
        t.Field("tiers", &DataTestThing::tiers);
        t.Field("target", &DataTestThing::target);
        t.Field("targets", &DataTestThing::targets);
        t.Field("stats", &DataTestThing::stats);
        t.Field("statsList", &DataTestThing::statsList);
        t.Field("asset", &DataTestThing::asset);
        t.Field("other", &DataTestThing::other);
        t.Field("self", &DataTestThing::self);
    }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void Start() override { ++starts; }
};
// Makes the type known to the loader. Without it a scene naming DataTestThing would fail just as
// the one with 'NoSuchType' does.
TY_REGISTER(DataTestThing);

namespace {
// Loads no scene by itself, so each test picks its own starting point; some need an engine with
// nothing loaded.
struct DataTest : ::testing::Test {
    void SetUp() override {
        Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "tests/engine/core/fixtures/content");
        InstallContentSceneSource(engine);
        // Twenty scenes, indexes 0 to 19. The broken ones are listed too, so that their loads get
        // as far as the content error they stand for.
        engine.SetBuildList({"Good", "BadJson", "NoObjects", "UnknownType", "UnknownField", "MistypedField", "DanglingRef",
                             "WrongRefType", "DuplicateId", "UnknownKey", "BadEnum", "MissingPrefab", "MissingAsset",
                             "SelfIncludingPrefab", "BadNested", "BadLayer", "Composed", "BadOverridePath",
                             "BadOverrideKey", "OverrideNotPrefab"});
    }
    Engine engine;
};
}  // namespace

// Good gives every described field of Root a value or a reference, which is compared here with the
// fixture. Changing that scene file means changing these numbers.
TEST_F(DataTest, LoadsEveryFieldKindAndResolvesReferences) {
    ASSERT_TRUE(engine.LoadScene("Good"));
    GameObject* root = GameObject::Find("Root");
    ASSERT_TRUE(root);
    auto* t = root->GetComponent<DataTestThing>();
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(t->count, 7);
    EXPECT_FLOAT_EQ(t->speed, 2.5f);
    EXPECT_EQ(t->title, "yard");
    EXPECT_EQ(t->kind, DataTier::Rare);
    EXPECT_EQ(t->offset, Vector3(1, 2, 3));
    // An alpha of 128 out of 255 becomes about 0.502 as a float.
    EXPECT_NEAR(t->tint.a, 128.0f / 255, 1e-6);
    EXPECT_EQ(t->tiers, (std::vector<DataTier>{DataTier::Common, DataTier::Rare}));
    // ASSERT stops the test here, because the next line dereferences the reference.
    ASSERT_TRUE(t->target);
    EXPECT_EQ(t->target->gameObject()->name(), "Child");
    ASSERT_EQ(t->targets.size(), 2u);
    EXPECT_EQ(t->targets[0]->name(), "Child");
    EXPECT_EQ(t->targets[1].Get(), root);
    EXPECT_EQ(t->stats.money, 12);
    EXPECT_EQ(t->stats.type, DataTier::Rare);
    EXPECT_EQ(t->statsList.at(0).name, "a");
    ASSERT_TRUE(t->other);
    // The flag comes from content: the component was loaded disabled.
    EXPECT_FALSE(t->other->enabled());
    // Inactive child: found through the reference, not woken.
    EXPECT_EQ(t->other->enables, 0);
    // Prefab instance with an override, its self-reference resolved inside the prefab.
    auto* inst = GameObject::Find("LogInstance");
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->tag(), "Resource");
    EXPECT_EQ(inst->GetComponent<DataTestThing>()->count, 9);
    EXPECT_EQ(inst->GetComponent<DataTestThing>()->self.Get(), inst);
    EXPECT_NEAR(inst->transform()->Find("Mesh")->position().x, 5.0f, 1e-5);
}

// Good is loaded first to have something to lose. Each broken scene must then fail, log its
// message as an error and leave Good active with its objects in place.
TEST_F(DataTest, BrokenContentStopsTheLoadWithAMessageNamingWhere) {
    ASSERT_TRUE(engine.LoadScene("Good"));
    struct Case {
        const char* scene;
        const char* message;
    };
    const Case cases[] = {
        {"BadJson", "BadJson.scene.json"},
        {"NoObjects", "needs an \"objects\" list"},
        {"UnknownType", "object 'A', component 'NoSuchType': unknown component type"},
        {"UnknownField", "component 'DataTestThing', field 'cuont': unknown field"},
        {"MistypedField", "field 'count': expected a whole number"},
        {"DanglingRef", "field 'target': dangling reference 'A/Missing'"},
        {"WrongRefType", "reference 'B' has no DataTestThing"},
        {"DuplicateId", "duplicate id 'x'"},
        {"UnknownKey", "field 'positon': unknown object key"},
        {"BadEnum", "field 'kind': unknown value \"Epic\""},
        {"MissingPrefab", "prefab 'Prefabs/Nope' not found"},
        {"MissingAsset", "missing resource 'Sprites/Nope'"},
        {"SelfIncludingPrefab", "nested too deep"},
        {"BadNested", "field 'stats.money': expected a whole number"},
        {"BadLayer", "unknown layer"},
        {"BadOverridePath", "object 'Part/Machine/Nope': override of a missing object"},
        {"BadOverrideKey", "field 'tag': unknown override key"},
        {"OverrideNotPrefab", "only a prefab instance has overrides"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message from an earlier scene can't satisfy a later
        // check.
        LogCapture log;
        EXPECT_FALSE(engine.LoadScene(c.scene)) << c.scene;
        EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << c.scene << " expected: " << c.message
                                                               << "\n got: " << (log.Lines().empty() ? "" : log.Lines().back().text);
        // The old scene is kept, untouched.
        EXPECT_EQ(engine.activeSceneName(), "Good") << c.scene;
        EXPECT_TRUE(GameObject::Find("Root")) << c.scene;
    }
}

// Composed holds an instance whose prefab contains another object tree, Machine with Pad, and the
// overrides reach into it by path. References are checked in each direction: out to the scene, to
// the object itself, and from an added object to one of the prefab.
TEST_F(DataTest, InstanceOverridesReachObjectsInsideThePrefabAndReferTheScene) {
    ASSERT_TRUE(engine.LoadScene("Composed"));
    GameObject* part = GameObject::Find("Part_2");
    ASSERT_TRUE(part);
    // A reference that leaves the prefab names what the scene built before it.
    EXPECT_EQ(part->GetComponent<DataTestThing>()->target->gameObject(), GameObject::Find("Target"));
    GameObject* machine = part->transform()->Find("Machine")->gameObject();
    auto* m = machine->GetComponent<DataTestThing>();
    // Merged into the prefab's component: the untouched fields keep the prefab's values.
    EXPECT_EQ(m->count, 30);
    EXPECT_EQ(m->title, "m");
    EXPECT_EQ(m->self.Get(), machine);
    ASSERT_TRUE(m->target);
    EXPECT_EQ(m->target->gameObject()->name(), "Target");
    EXPECT_NEAR(machine->transform()->position().x, 13.0f, 1e-5);
    // Still one component: overriding by type merges into the existing one instead of adding a
    // second.
    EXPECT_EQ(machine->GetComponents<DataTestThing>().size(), 1u);
    // Find returns inactive children as well, which is why Pad can be fetched before its active
    // flag is checked.
    Transform* pad = part->transform()->Find("Machine/Pad");
    EXPECT_FALSE(pad->gameObject()->activeSelf());
    Transform* added = part->transform()->Find("Machine/Added");
    ASSERT_TRUE(added);
    // Added exists only through the override, yet its reference reaches Pad, an object that came
    // with the prefab.
    EXPECT_EQ(added->gameObject()->GetComponent<DataTestThing>()->target.Get(), pad);
}

// One prefab file is found under three spellings: other letter case, with its full extension, and
// with backslashes.
TEST_F(DataTest, ResourcesAreFoundCaseInsensitivelyWithoutExtensionAndNeverOutsideTheRoot) {
    EXPECT_TRUE(Resources::Find("Prefabs/Item/Common/LOG"));
    EXPECT_TRUE(Resources::Find("prefabs/item/common/log.prefab.json"));
    EXPECT_TRUE(Resources::Find("PREFABS\\Item\\Common\\Log", ".prefab.json"));
    // The wanted extension is part of the match, so the prefab doesn't answer a request for an
    // image.
    EXPECT_FALSE(Resources::Find("Prefabs/Item/Common/Log", ".png"));
    LogCapture log;
    // Climbing out with ".." is refused with a log message, not merely reported as not found.
    EXPECT_FALSE(Resources::Find("../core/DataTest"));
    EXPECT_TRUE(log.Contains("leaves the content root"));
}

// Covers the three ways to ask: by name, asynchronously, and by index, where 99 lies beyond the
// twenty listed scenes. The async form returns null instead of an operation that never finishes.
TEST_F(DataTest, UnknownSceneIsAClearError) {
    LogCapture log;
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
    EXPECT_EQ(engine.LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(engine.LoadScene(99));
    EXPECT_TRUE(log.Contains("'Nowhere' couldn't be loaded because it has not been added to the build list"));
}

TEST_F(DataTest, AsyncLoadClimbsToNinetyPercentAndActivatesAtTheEndOfAFrame) {
    // A failed load to begin with: it must not get in the way of the async load that follows.
    ASSERT_TRUE(engine.LoadScene("BadLayer") == false);
    // Spreads the climb to 0.9 over three frames, so the first step shows 0.9 / 3 = 0.3.
    engine.asyncLoadFrames = 3;
    auto op = engine.LoadSceneAsync("Good");
    ASSERT_TRUE(op);
    // Holds the operation at 0.9. Five steps are more than the three it needs, so the last reading
    // shows that it waits there.
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        engine.Step(0.016f);
        seen.push_back(op->progress());
    }
    EXPECT_NEAR(seen[0], 0.3f, 1e-5);
    EXPECT_NEAR(seen[4], 0.9f, 1e-5);
    EXPECT_FALSE(op->isDone());
    // Nothing of the new scene can be found until activation is allowed.
    EXPECT_FALSE(GameObject::Find("Root"));
    bool completed = false;
    // The token has to be kept in a variable; a discarded one unsubscribes at once and the
    // callback would never run.
    auto sub = op->completed.Subscribe([&](AsyncOperation&) { completed = true; });
    op->allowSceneActivation = true;
    engine.Step(0.016f);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine.activeSceneName(), "Good");
    EXPECT_TRUE(GameObject::Find("Root"));
}

namespace {
// Kept outside the test because the local class below can't use the test's local variables, and
// the component itself is gone by the time of the check. It starts false, so an OnDestroy that
// never runs also fails the test.
bool g_destroyedBeforeNewWakes = false;
}

// LoadScene is called from Update, while components are still being run, so the switch has to wait
// for the end of that frame.
TEST_F(DataTest, SyncLoadInsideAFrameHappensAtItsEndAndDestroysTheOldSceneFirst) {
    struct Loader : Component {
        bool asked = false;
        void Update() override {
            // Asks once, however many frames the component lives.
            if (!asked) {
                asked = true;
                Engine::Current().LoadScene("Good");
            }
        }
        // Runs while the old scene is torn down. Finding no Root here shows that the new scene's
        // objects aren't there yet.
        void OnDestroy() override { g_destroyedBeforeNewWakes = GameObject::Find("Root") == nullptr; }
    };
    GameObject::Create("L")->AddComponent<Loader>();
    engine.Step(0.016f);
    EXPECT_TRUE(g_destroyedBeforeNewWakes);
    EXPECT_EQ(engine.activeSceneName(), "Good");
    EXPECT_FALSE(GameObject::Find("L"));
}

// Spawns, returns and spawns again, counting lifecycle calls on the one instance: OnEnable comes
// with every spawn, Start only in its first life.
TEST_F(DataTest, PoolReusesInstancesWithEnableDisableAndStartOnce) {
    auto* parent = GameObject::Create("Parent");
    // The path differs in letter case from the later spawn and from the FreeCount query; all three
    // must lead to the same pool.
    auto* a = Pool::Spawn("Prefabs/Item/Common/LOG", {1, 0, 0}, math::Identity(), parent->transform());
    ASSERT_TRUE(a);
    auto* thing = a->GetComponent<DataTestThing>();
    // Start waits for a frame, so the count is read after a step.
    engine.Step(0.016f);
    EXPECT_EQ(thing->starts, 1);
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    Pool::Despawn(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(thing->disables, 1);
    auto* b = Pool::Spawn("prefabs/item/common/log", {2, 0, 0}, math::Identity());
    // The same pointer, so the despawned instance was handed out again and not a new one built.
    EXPECT_EQ(a, b);
    engine.Step(0.016f);
    // Two spawns make two enables, while starts stays at 1.
    EXPECT_EQ(thing->enables, 2);
    EXPECT_EQ(thing->starts, 1);
    EXPECT_NEAR(b->transform()->position().x, 2.0f, 1e-5);
    // Delayed despawn on scaled time.
    Pool::Despawn(b, 0.05f);
    engine.Step(0.016f);
    EXPECT_TRUE(b->activeSelf());
    for (int i = 0; i < 4; ++i) engine.Step(0.016f);
    EXPECT_FALSE(b->activeSelf());
    // One free instance, since both spawns used the same object.
    EXPECT_EQ(Pool::Get().FreeCount("Prefabs/Item/Common/Log"), 1u);
}

// A reference into the cloned tree must point into the copy, while one to an object outside it
// stays as it was.
TEST_F(DataTest, CloneCopiesFieldsAndRemapsInnerReferences) {
    auto* orig = GameObject::Create("Orig");
    auto* child = GameObject::Create("Kid", orig->transform());
    auto* outside = GameObject::Create("Outside");
    auto* t = orig->AddComponent<DataTestThing>();
    t->count = 4;
    // target points at Kid, inside the tree to be cloned; self points at Outside, which isn't
    // cloned.
    t->target = child->transform();
    t->self = outside;
    auto* copy = Instantiate(orig);
    ASSERT_TRUE(copy);
    auto* ct = copy->GetComponent<DataTestThing>();
    EXPECT_EQ(ct->count, 4);
    EXPECT_EQ(ct->target.Get(), copy->transform()->Find("Kid"));
    // Had the pointer been copied as it is, changing the copy's target would change the original's
    // child.
    EXPECT_NE(ct->target.Get(), child->transform());
    EXPECT_EQ(ct->self.Get(), outside);
}
