/*
 * Plays small clips on a game object by stepping the engine in fixed frames, then checks which
 * events, poses and state changes came out. Clip events travel by name: the playing component
 * looks for a method so named on the components of its own object, and the counters here record
 * each call. Controllers are built in code by the helpers or loaded from JSON prefabs, and the two
 * routes are held to the same behaviour. An animator must have its controller before it wakes, so
 * the fixture adds it to a switched-off object and then turns that on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Serialization.h"

using namespace engine;

namespace anim_test {

// Counts the clip events it receives.
class Saw : public Component {
public:
    // Both counts run on for the life of the component, so a test that plays several rounds on one
    // object has to zero them itself.
    int hits = 0, starts = 0;
    void Hit() { ++hits; }
    void Begin() { ++starts; }
    static void Describe(TypeBuilder<Saw>& t) {
        t.Method("Hit", &Saw::Hit);
        t.Method("Begin", &Saw::Begin);
    }
};

// A second receiver of the same event name.
class Counter : public Component {
public:
    int hits = 0;
    void Hit() { ++hits; }
    static void Describe(TypeBuilder<Counter>& t) { t.Method("Hit", &Counter::Hit); }
};

}  // namespace anim_test

// The prefabs below ask for this type as "anim_test.Saw", so renaming the class or its namespace
// breaks their JSON.
TY_REGISTER(anim_test::Saw);
TY_REGISTER(anim_test::Counter);

namespace {

using anim_test::Saw;

// Events may be given in any time order: the first test lists 0.5, then 0, then 0.7.
AnimationClip Clip(const std::string& name, float length, bool loop,
                   std::vector<AnimationEvent> events = {}) {
    AnimationClip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    c.events = std::move(events);
    return c;
}

AnimatorState State(const std::string& name, AnimationClip clip) {
    AnimatorState s;
    s.name = name;
    s.clip = std::move(clip);
    return s;
}

// An empty from matches whatever state is current. exitTime counts in clip lengths, not seconds:
// Jump lasts 0.5 s and has exitTime 1, and it is left well before a full second has passed.
AnimatorTransition Transition(std::string from, std::string to, std::vector<AnimatorCondition> conds,
                              bool exit = false, float exitTime = 1) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conds);
    t.hasExitTime = exit;
    t.exitTime = exitTime;
    return t;
}

struct AnimatorTest : ::testing::Test {
    // Declared first so that it is constructed before GameObject::Create runs for the next member,
    // and destroyed after the others.
    Engine engine;
    GameObject* go = GameObject::Create("Machine");
    Saw* saw = go->AddComponent<Saw>();

    // On return the animator is already awake and in its first state, so currentState can be read
    // before any step.
    Animator* MakeAnimator(AnimatorController c) {
        go->SetActive(false);  // fill in the controller before it wakes
        auto* a = go->AddComponent<Animator>();
        a->controller = std::move(c);
        go->SetActive(true);
        return a;
    }
    void Run(float seconds, float dt) {
        // Rounding keeps a quotient that lands just under a whole number from losing a frame.
        // Where the step does not divide the time, the run is a little off: 3.3 s at 0.25 gives 13
        // frames, or 3.25 s.
        int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) engine.Step(dt);
    }
};

}  // namespace

TEST_F(AnimatorTest, ClipEventsFireOncePerLoopWhateverTheFrameRate) {
    // 0.25 lands exactly on the event at 0.5 and on the loop end, while 0.3 steps over the loop
    // end, from 0.9 to 1.2. Neither may drop an event or fire it twice.
    const float dts[] = {1.0f / 60, 0.1f, 0.25f, 0.3f};
    for (float dt : dts) {
        SCOPED_TRACE(dt);
        AnimatorController c;
        c.states.push_back(
            State("Cut", Clip("Cut", 1, true, {{0.5f, "Hit"}, {0, "Begin"}, {0.7f, "Nobody"}})));
        // A new counter each round starts from zero, unlike saw, which belongs to the fixture.
        auto* counter = go->AddComponent<anim_test::Counter>();
        LogCapture log;
        Animator* a = MakeAnimator(c);
        int ends = 0;
        auto sub = a->clipEnded.Subscribe([&](const std::string& s) {
            EXPECT_EQ(s, "Cut");
            ++ends;
        });
        // The reset comes after the animator woke, so four starts also show that the event at 0
        // fires in the first step and not on waking.
        saw->hits = saw->starts = 0;
        Run(3.3f, dt);  // 3.3 s: events at 0.5, 1.5, 2.5; passes start at 0, 1, 2, 3
        EXPECT_EQ(saw->hits, 3);
        EXPECT_EQ(counter->hits, 3);  // every component with the method hears it
        EXPECT_EQ(saw->starts, 4);
        EXPECT_EQ(ends, 3);
        // The run passes this event at 0.7, 1.7 and 2.7, yet the missing receiver is reported once
        // per animator, not once per pass.
        EXPECT_EQ(log.Count("'Nobody' on 'Machine' has no receiver"), 1u);
        // Left in place, this animator would play on beside the next round's and double its
        // events.
        Destroy(a);
        Destroy(counter);
    }
}

TEST_F(AnimatorTest, ParametersDriveTransitionsAndTriggersAreConsumed) {
    using M = AnimatorConditionMode;
    AnimatorController c;
    // The last value is the starting one: Gear begins at 1, so the Equals 2 transition stays shut
    // until the test sets it.
    c.parameters = {{"Moving", AnimatorParameterType::Bool, 0},
                    {"Jump", AnimatorParameterType::Trigger, 0},
                    {"Speed", AnimatorParameterType::Float, 0},
                    {"Gear", AnimatorParameterType::Int, 1}};
    c.states = {State("Idle", Clip("Idle", 1, true)), State("Run", Clip("Run", 1, true)),
                State("Jump", Clip("Jump", 0.5f, false)), State("Fast", Clip("Fast", 1, true)),
                State("Second", Clip("Second", 1, true))};
    // Fast has no way out of its own, so going from Fast to Jump proves that the empty from works.
    c.transitions = {
        Transition("Idle", "Run", {{"Moving", M::If, 0}}),
        Transition("Run", "Idle", {{"Moving", M::IfNot, 0}}),
        Transition("Run", "Fast", {{"Speed", M::Greater, 5}}),
        Transition("", "Jump", {{"Jump", M::If, 0}}),
        Transition("Jump", "Idle", {}, true, 1),
        Transition("Idle", "Second", {{"Gear", M::Equals, 2}}),
    };
    Animator* a = MakeAnimator(c);
    std::vector<std::string> seen;
    // Subscribed after the animator woke, so entering Idle at the start is not in the list.
    auto sub = a->stateChanged.Subscribe(
        [&](const std::string& from, const std::string& to) { seen.push_back(from + ">" + to); });
    EXPECT_EQ(a->currentState(), "Idle");

    a->SetBool("Moving", true);
    engine.Step(0.1f);
    EXPECT_EQ(a->currentState(), "Run");
    a->SetFloat("Speed", 6);
    engine.Step(0.1f);
    EXPECT_EQ(a->currentState(), "Fast");
    a->SetTrigger("Jump");
    engine.Step(0.1f);
    EXPECT_EQ(a->currentState(), "Jump");
    // GetBool also reads a trigger. It is false again once a transition has used it, otherwise
    // Jump would be entered over and over.
    EXPECT_FALSE(a->GetBool("Jump"));
    Run(0.3f, 0.1f);
    EXPECT_EQ(a->currentState(), "Jump");  // waits for its exit time
    Run(0.3f, 0.1f);
    EXPECT_EQ(a->currentState(), "Run");  // Jump > Idle, then Idle > Run as Moving still holds
    a->SetBool("Moving", false);
    // Gear matters only from Idle, so the path has to go Run > Idle first and then Idle > Second,
    // which is why two frames are run.
    a->SetInteger("Gear", 2);
    Run(0.2f, 0.1f);
    EXPECT_EQ(a->currentState(), "Second");
    EXPECT_EQ(seen, (std::vector<std::string>{"Idle>Run", "Run>Fast", "Fast>Jump", "Jump>Idle", "Idle>Run",
                                              "Run>Idle", "Idle>Second"}));

    LogCapture log;
    // Each bad call is logged and changes nothing: an unknown name, a bool written as an integer,
    // and a state that does not exist.
    a->SetBool("Nope", true);
    a->SetInteger("Moving", 3);
    a->Play("Missing");
    EXPECT_TRUE(log.Contains("unknown parameter 'Nope'"));
    EXPECT_TRUE(log.Contains("parameter 'Moving' of another type"));
    EXPECT_TRUE(log.Contains("no state 'Missing'"));
    EXPECT_EQ(a->currentState(), "Second");
}

TEST_F(AnimatorTest, PlaySpeedCurvesAndRestartOnReenable) {
    AnimatorController c;
    // The event sits exactly at the clip's end. A clip that does not loop must still fire it,
    // though its time never goes beyond 2.
    AnimationClip lift = Clip("Lift", 2, false, {{2, "Hit"}});
    TransformCurve up;
    // The path names a child of the animated object. With no property set the curve moves the
    // position.
    up.path = "Arm";
    up.keys = {{0, {0, 0, 0}}, {2, {0, 4, 0}}};
    TransformCurve spin;
    spin.path = "Arm";
    spin.property = CurveProperty::Rotation;
    // 0 and 360 degrees are the same orientation, so blending orientations would show no turn. The
    // 90 degrees checked below come from blending the angles themselves.
    spin.keys = {{0, {0, 0, 0}}, {2, {0, 360, 0}}};
    lift.curves = {up, spin};
    c.states = {State("Idle", Clip("Idle", 1, true)), State("Lift", lift)};
    auto* arm = GameObject::Create("Arm", go->transform());
    Animator* a = MakeAnimator(c);
    a->speed = 2;
    a->Play("Lift");
    // Speed 2 turns 0.25 s into 0.5 s of a 2 s clip, a quarter of the way: height 4 * 0.25 = 1,
    // turn 360 * 0.25 = 90.
    engine.Step(0.25f);  // half a second of clip time
    EXPECT_NEAR(arm->transform()->localPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(arm->transform()->localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(a->normalizedTime(), 0.25f, 1e-5f);
    int ends = 0;
    auto sub = a->clipEnded.Subscribe([&](const std::string&) { ++ends; });
    Run(2, 0.25f);
    EXPECT_EQ(ends, 1);  // a one-shot ends once and holds its last pose
    EXPECT_EQ(saw->hits, 1);
    EXPECT_NEAR(arm->transform()->localPosition().y, 4.0f, 1e-5f);

    // Without keepStateOnDisable, switching the object off and on starts the controller again from
    // its first state.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(a->currentState(), "Idle");
    a->keepStateOnDisable = true;
    // The second argument is a fraction of the clip, so 0.5 is 1 s into Lift, and that place must
    // survive the switch.
    a->Play("Lift", 0.5f);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(a->currentState(), "Lift");
    EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, ControllersAreContentInlineOrInAFile) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("ty_anim_" + std::to_string(::getpid()));
    fs::create_directories(root / "anim");
    // The unnamed stream closes at the end of this statement, so the whole file is on disk before
    // a prefab reads it.
    std::ofstream(root / "anim" / "Press.json") << R"({
        "parameters": [{"name": "On", "type": "Bool"}],
        "states": [{"name": "Off", "clip": {"name": "Off", "length": 1, "loop": true}},
                   {"name": "Pressing", "clip": {"name": "Press", "length": 0.5, "loop": true,
                                                 "events": [{"time": 0.25, "function": "Hit"}]}}],
        "transitions": [{"from": "Off", "to": "Pressing", "conditions": [{"parameter": "On", "mode": "If"}]}]
    })";
    // The root is shared by the whole process, so the old one is kept and put back at the end.
    auto oldRoot = Resources::Root();
    Resources::SetRoot(root);
    Resources::AddPrefab("Prefabs/Press", Json::parse(R"({
        "name": "Press",
        "components": [{"type": "anim_test.Saw"}, {"type": "Animator", "controllerFile": "anim/Press", "speed": 1}]
    })"));
    Resources::AddPrefab("Prefabs/Blinker", Json::parse(R"({
        "name": "Blinker",
        "components": [{"type": "anim_test.Saw"},
                       {"type": "Animation", "clip": "Blink", "clips": [{"name": "Blink", "length": 0.5, "loop": true,
                        "events": [{"time": 0.1, "function": "Hit"}]}]}]
    })"));
    GameObject* press = Instantiate("Prefabs/Press");
    GameObject* blinker = Instantiate("Prefabs/Blinker");
    ASSERT_NE(press, nullptr);
    ASSERT_NE(blinker, nullptr);
    auto* anim = press->GetComponent<Animator>();
    EXPECT_EQ(anim->currentState(), "Off");
    anim->SetBool("On", true);
    Run(1.2f, 0.1f);  // enters Pressing on the first frame: events at 0.25 and 0.75
    // The next event would come at 1.25, after the run is over.
    EXPECT_EQ(press->GetComponent<Saw>()->hits, 2);
    EXPECT_EQ(blinker->GetComponent<Saw>()->hits, 3);  // 0.1, 0.6, 1.1
    Resources::SetRoot(oldRoot);
    fs::remove_all(root);
}

TEST_F(AnimatorTest, SingleClipAnimationPlaysAndStopsByName) {
    go->SetActive(false);
    auto* an = go->AddComponent<Animation>();
    an->clips = {Clip("Open", 0.5f, false, {{0.5f, "Hit"}}), Clip("Spin", 1, true, {{0.2f, "Begin"}})};
    // The default clip is chosen by this name, not by its place in the list, where Open comes
    // first.
    an->clip = "Spin";
    go->SetActive(true);
    EXPECT_TRUE(an->IsPlaying("Spin"));  // plays its default clip when enabled
    Run(1.5f, 0.1f);
    // Begin fires at 0.2 and 1.2.
    EXPECT_EQ(saw->starts, 2);
    an->Stop("Open");  // not the one playing: nothing changes
    EXPECT_TRUE(an->isPlaying());
    EXPECT_TRUE(an->Play("Open"));
    EXPECT_FALSE(an->IsPlaying("Spin"));
    Run(0.6f, 0.1f);
    EXPECT_EQ(saw->hits, 1);
    EXPECT_FALSE(an->isPlaying());  // a one-shot stops at its end
    an->Play("Spin");
    // Stopped before any frame ran, Spin must not fire its event in the second that follows, so
    // starts stays at 2.
    an->Stop();
    Run(1, 0.1f);
    EXPECT_EQ(saw->starts, 2);
    LogCapture log;
    EXPECT_FALSE(an->Play("Close"));
    EXPECT_TRUE(log.Contains("no clip 'Close'"));
}

TEST_F(AnimatorTest, ParameterTypesWrittenInContentAreKept) {
    Resources::AddPrefab("Prefabs/Lift", Json::parse(R"({
        "name": "Lift",
        "components": [{"type": "anim_test.Saw"}, {"type": "Animator", "controller": {
            "parameters": [{"name": "Use", "type": "Trigger"}, {"name": "Load", "type": "Int"},
                           {"name": "Height", "type": "Float", "defaultValue": 0.5}, {"name": "On", "type": "Bool"},
                           {"name": "Plain"}],
            "states": [{"name": "Idle", "clip": {"name": "Idle", "length": 1, "loop": true}},
                       {"name": "Work", "clip": {"name": "Work", "length": 0.5,
                                                 "events": [{"time": 0.25, "function": "Hit"}]}}],
            "transitions": [{"from": "Idle", "to": "Work", "conditions": [{"parameter": "Use", "mode": "If"}]},
                            {"from": "Work", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}}]
    })"));
    GameObject* lift = Instantiate("Prefabs/Lift");
    ASSERT_NE(lift, nullptr);
    auto* a = lift->GetComponent<Animator>();
    const struct {
        const char* name;
        AnimatorParameterType type;
    } cases[] = {{"Use", AnimatorParameterType::Trigger},
                 {"Load", AnimatorParameterType::Int},
                 {"Height", AnimatorParameterType::Float},
                 {"On", AnimatorParameterType::Bool},
                 {"Plain", AnimatorParameterType::Bool}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is an index, negative when the name is not found, so it is checked before it
        // is used.
        const int i = a->controller.FindParameter(c.name);
        ASSERT_GE(i, 0);
        EXPECT_EQ(a->controller.parameters[static_cast<size_t>(i)].type, c.type);
    }
    // The defaultValue in the content is the live value from the start.
    EXPECT_FLOAT_EQ(a->GetFloat("Height"), 0.5f);
    LogCapture log;
    a->SetTrigger("Use");
    Run(0.6f, 0.1f);
    EXPECT_FALSE(log.Contains("another type"));
    EXPECT_EQ(lift->GetComponent<Saw>()->hits, 1);
    EXPECT_EQ(a->currentState(), "Idle");  // the trigger was consumed, one pass only

    LogCapture bad;
    Resources::AddPrefab("Prefabs/BadLift", Json::parse(R"({
        "name": "BadLift",
        "components": [{"type": "Animator", "controller": {"parameters": [{"name": "Use", "type": "Trigga"}]}}]
    })"));
    // A misspelt type makes the whole prefab fail, whereas a type left out, as for Plain, reads as
    // Bool.
    EXPECT_EQ(Instantiate("Prefabs/BadLift"), nullptr);
    EXPECT_TRUE(bad.Contains("Trigga"));
}
