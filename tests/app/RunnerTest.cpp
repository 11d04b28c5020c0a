/*
 * Tests the command-line runner at two levels. Some tests pass arguments to app::Main and look at
 * its exit code, its two output streams and the files it writes. Others parse an input script and
 * apply it to a bare engine, where no frames run: the test itself passes a rising frame number and
 * time to Apply, changes the scene between calls and reads the resulting keys and axes. A script
 * must be parsed before it is applied, and a log capture must exist before the Apply call whose
 * "gave up" message it should catch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/InputScript.h"
#include "app/runner/Runner.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace fs = std::filesystem;

namespace {
// A folder that lives as long as the object, so it is removed even when an ASSERT leaves the test
// early.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id separates parallel test processes and the counter separates folders
        // within one process, which end in -0, -1 and so on.
        path = fs::temp_directory_path() / ("ty-runner-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    static inline int counter = 0;
};

// Runs the program in-process and returns its exit code. The arguments are taken by value, so
// adding the program name doesn't shift the caller's list. Either text pointer may be null when
// the test has no use for that stream.
int RunArgs(std::vector<std::string> args, std::string* outText = nullptr, std::string* errText = nullptr) {
    args.insert(args.begin(), "timberyard");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not grow or change from here
    // until Main returns.
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    int rc = app::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    if (outText) *outText = out.str();
    if (errText) *errText = err.str();
    return rc;
}

// A file that can't be opened reads as empty text, so a missing result shows up as a failed
// comparison in the test.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

// Exit code 2 stands for bad arguments, apart from code 3 for bad content. Values that are numbers
// but make no usable setting, such as a step of 0, "nan" seconds or -3 frames, must be refused
// just like words.
TEST(RunnerTest, BadArgumentsExitWithCodeTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--frames", "ten"}, "--frames: 'ten'"},
        {{"--frames", "-3"}, "--frames: '-3'"},
        {{"--seconds", "nan"}, "--seconds: 'nan'"},
        {{"--dt", "0"}, "--dt: '0'"},
        {{"--seed"}, "--seed needs a value"},
        {{"--clock", "yesterday"}, "not an ISO time"},
        {{"--frames", "1", "--seconds", "1"}, "can't be used together"},
        {{"--log-level", "loud"}, "--log-level: 'loud'"},
        {{"--fly"}, "unknown option '--fly'"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(RunArgs(c.args, nullptr, &err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // Asking for help is no error: the code is 0 and the text goes to the normal output stream.
    std::string out;
    EXPECT_EQ(RunArgs({"--help"}, &out), 0);
    EXPECT_NE(out.find("--headless"), std::string::npos);
}

// Each text is valid JSON, so it gets past the JSON parser and the refusal comes from the script's
// own rules. Events are counted from 0, and an error inside a repeat names both levels, as in
// "event 0 (repeat): event 0".
TEST(RunnerTest, ScriptErrorsNameTheEvent) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"things": []})", "an \"events\" list"},
        {R"({"events": [{"key": "W"}]})", "event 0: needs \"at\""},
        {R"({"events": [{"at": 1}]})", "event 0: no action"},
        {R"({"events": [{"at": 1, "key": "Flux"}]})", "unknown key"},
        {R"({"events": [{"at": 0, "key": "W"}, {"at": 1, "joystick": [3, 0]}]})", "event 1: \"joystick\""},
        {R"({"events": [{"at": 1, "touch": "began"}]})", "needs \"pos\""},
        {R"({"events": [{"at": 1, "key": "W", "tap": "A"}]})", "one action per event"},
        {R"({"events": [{"at": 1, "steer": ""}]})", "\"steer\" needs the path"},
        {R"({"events": [{"at": 1, "steer": "A", "within": 0}]})", "must be above 0"},
        {R"({"events": [{"at": 1, "wait": ["active:A", "soon"]}]})", "or a list of them"},
        {R"({"events": [{"at": 1, "wait": "text:A"}]})", "\"is\" or \"contains\""},
        {R"({"events": [{"at": 1, "wait": "changed:"}]})", "\"changed:PATH\""},
        {R"({"events": [{"at": 1, "repeat": [{"at": 0, "key": "W"}], "until": "active:A"}]})", "needs \"times\""},
        {R"({"events": [{"at": 1, "repeat": [], "until": "active:A", "times": 2}]})", "needs events to play"},
        {R"({"events": [{"at": 1, "repeat": [{"at": 0, "key": "Flux"}], "until": "active:A", "times": 2}]})",
         "event 0 (repeat): event 0: unknown key"},
    };
    for (const Case& c : cases) {
        // A new script and error text per case, so nothing from the case before can satisfy the
        // check.
        app::InputScript s;
        std::string error;
        EXPECT_FALSE(s.Parse(nlohmann::json::parse(c.json), "s.json", error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Runs the demo twice with the same seed, clock and script but separate data folders, and expects
// the same position file from both.
TEST(RunnerTest, HeadlessDemoRunsTheScriptAndIsRepeatable) {
    TempDir dir;
    fs::path script = dir.path / "script.json";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before the runner reads it.
    std::ofstream(script) << R"({"events": [
        {"at": 0.0, "joystick": [0, 1], "for": 1.0},
        {"frame": 90, "key": "D", "hold": 0.5},
        {"at": 1.9, "quit": true}]})";
    std::string out;
    std::vector<std::string> args{"--headless", "--scene", "Demo", "--seconds", "5", "--data-dir", (dir.path / "a").string(),
                                  "--script", script.string(), "--seed", "7", "--clock", "2026-12-26T09:00:00Z"};
    ASSERT_EQ(RunArgs(args, &out), 0);
    // The quit at 1.9 seconds falls on frame 114 at 60 frames a second, well before the 300 frames
    // that "--seconds 5" would allow.
    EXPECT_NE(out.find("Ran 114 frames"), std::string::npos) << out;
    std::string first = ReadFile(dir.path / "a/demo-position.txt");
    // 60 frames forward at 5/s, then D held from frame 90 to the quit (25 frames).
    EXPECT_EQ(first, "frame 114 position 2.08333 0 5\n");
    // Index 6 is the value after "--data-dir". Adding or moving arguments before it in the list
    // means changing this number.
    args[6] = (dir.path / "b").string();
    ASSERT_EQ(RunArgs(args, &out), 0);
    EXPECT_EQ(ReadFile(dir.path / "b/demo-position.txt"), first);
}

// Two content failures share code 3: a scene in the build list with a component type that doesn't
// exist, and a requested scene that isn't in the build list.
TEST(RunnerTest, ContentErrorsExitWithCodeThree) {
    TempDir dir;
    fs::create_directories(dir.path / "content/scenes");
    std::ofstream(dir.path / "content/scenes/build.json") << R"({"scenes": ["Broken"]})";
    std::ofstream(dir.path / "content/scenes/Broken.scene.json") << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    std::string err;
    // No scene is named here, so the runner takes "Broken" from the build list.
    EXPECT_EQ(RunArgs({"--headless", "--frames", "1", "--data-dir", (dir.path / "d").string(), "--content-dir",
                       (dir.path / "content").string()},
                      nullptr, &err),
              3);
    EXPECT_NE(err.find("component 'Nope': unknown component type"), std::string::npos) << err;
    EXPECT_EQ(RunArgs({"--headless", "--frames", "1", "--data-dir", (dir.path / "d").string(), "--content-dir",
                       (dir.path / "content").string(), "--scene", "Elsewhere"},
                      nullptr, &err),
              3);
    EXPECT_NE(err.find("not been added to the build list"), std::string::npos) << err;
}

// A steer event turns the way from the vehicle to its target into joystick input. It ends by
// arriving within the given distance or by running out of time, and only the second is logged as
// giving up.
TEST(RunnerTest, SteerHoldsTheJoystickTowardsTheTargetUntilNearOrOutOfTime) {
    engine::Engine engine;
    engine::GameObject* mover = engine::GameObject::Create("Loader");
    // The script names only the target. Direction and distance are taken from this object, so the
    // test moves it by hand to play the drive.
    mover->SetTag("Vehicle");
    engine::GameObject::Create("Dock")->transform()->SetPosition({10, 0, 0});
    engine::GameObject::Create("Far")->transform()->SetPosition({0, 0, -100});
    app::InputScript s;
    std::string error;
    ASSERT_TRUE(s.Parse(nlohmann::json::parse(R"({"events": [
        {"at": 0, "steer": "Dock", "within": 2},
        {"at": 5, "steer": "Far", "for": 1}]})"), "s.json", error)) << error;
    auto& in = engine.input();
    s.Apply(engine, 1, 0.0);
    // No camera: the joystick's up is world forward, so east is straight right.
    EXPECT_NEAR(in.GetAxis("Joystick").x, 1.0f, 1e-4f);
    EXPECT_NEAR(in.GetAxis("Joystick").y, 0.0f, 1e-4f);
    // Leaves 1.5 units to the dock at x = 10, which is inside the "within" of 2.
    mover->transform()->SetPosition({8.5f, 0, 0});
    s.Apply(engine, 2, 0.1);
    EXPECT_FALSE(in.HasAxis("Joystick"));  // near enough: let go

    engine::LogCapture log;
    // From x = 8.5 to a target 100 units south the direction is about (-0.08, -0.996), hence the
    // bound of -0.99 instead of an exact -1.
    s.Apply(engine, 3, 5.0);
    EXPECT_LT(in.GetAxis("Joystick").y, -0.99f);  // mostly south
    // The steer began at 5.0 with one second to spend, and the vehicle hasn't moved, so at 6.1 it
    // has to let go without arriving.
    s.Apply(engine, 4, 6.1);
    EXPECT_FALSE(in.HasAxis("Joystick"));
    EXPECT_TRUE(log.Contains("steer to 'Far' gave up"));

    // The nearest log on the ground, not the one already on board.
    mover->transform()->SetPosition({0, 0, 0});
    auto log3 = [&](const char* name, engine::Vector3 at, engine::Transform* parent) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        go->SetTag("Resource");
        go->transform()->SetPosition(at);
    };
    // The carried log is by far the closest, about 0.14 units away, but sits under the vehicle.
    // Choosing it would give a diagonal of about (0.71, 0.71), and "Farther" would give x = -1, so
    // y = 1 can only mean "Near".
    log3("Carried", {0.1f, 0, 0.1f}, mover->transform());
    log3("Near", {0, 0, 5}, nullptr);
    log3("Farther", {-20, 0, 0}, nullptr);
    // A second script on the same engine. It has its own clock, so frames and times may start
    // again from the beginning.
    app::InputScript n;
    ASSERT_TRUE(n.Parse(nlohmann::json::parse(R"({"events": [{"at": 0, "steer": "nearest:Resource"}]})"), "n.json", error));
    n.Apply(engine, 1, 0.0);
    EXPECT_NEAR(in.GetAxis("Joystick").y, 1.0f, 1e-4f);
}

// With neither flag the run counts as online, and when both are given the later one wins.
TEST(RunnerTest, VideosPlayUnlessTheRunIsOffline) {
    // Nothing is asked of a network: the connectivity check is answered here unless --offline.
    for (const auto& [args, online] : std::vector<std::pair<std::vector<std::string>, bool>>{
             {{}, true}, {{"--online"}, true}, {{"--offline"}, false}, {{"--offline", "--online"}, true}}) {
        // Fresh options each time, so the first case really tests the default and no flag carries
        // over.
        app::Options o;
        std::string error;
        ASSERT_TRUE(app::ParseOptions(args, o, error)) << error;
        EXPECT_EQ(o.online, online) << ::testing::PrintToString(args);
    }
}

// Follows one script through held clocks. A wait or a repeat stops the script's time while it
// lasts, so events after it are due relative to its end and not to the times passed to Apply.
TEST(RunnerTest, WaitsOnAnyOfTheirConditionsAndRepeatsPlayRoundsUntilTheirConditionShows) {
    engine::Engine engine;
    engine::GameObject* mover = engine::GameObject::Create("Loader");
    mover->SetTag("Vehicle");
    engine::GameObject::Create("Dock")->transform()->SetPosition({10, 0, 0});
    engine::Text* label = engine::GameObject::Create("Label")->AddComponent<engine::Text>();
    label->text = "Cut 5 trees 0/5";
    app::InputScript s;
    std::string error;
    ASSERT_TRUE(s.Parse(nlohmann::json::parse(R"({"events": [
        {"at": 0, "wait": ["active:Popup", "text:Label"], "contains": "3/5"},
        {"at": 0, "steer": "Dock", "within": 1},
        {"at": 0, "wait": "arrived", "for": 30},
        {"at": 1, "repeat": [{"at": 0, "key": "W"}, {"at": 2, "joystick": [1, 0], "for": 1}],
         "until": "active:Done", "times": 3},
        {"at": 1.5, "key": "S"},
        {"at": 2, "repeat": [{"at": 0, "key": "A"}], "until": "active:Never", "times": 2}]})"),
                        "s.json", error))
        << error;
    auto& in = engine.input();
    // Neither a popup nor the count: held.
    s.Apply(engine, 1, 0.0);
    s.Apply(engine, 2, 5.0);
    EXPECT_FALSE(in.HasAxis("Joystick"));
    label->text = "Cut 5 trees 3/5";
    s.Apply(engine, 3, 6.0);  // the text shows: the steer starts and the clock waits for it
    EXPECT_TRUE(in.HasAxis("Joystick"));
    // Fourteen seconds into the wait for arrival, inside its limit of 30. The repeat was due one
    // second after the steer began, so W staying up shows that the script's time stands still.
    s.Apply(engine, 4, 20.0);
    EXPECT_FALSE(in.GetKey(engine::KeyCode::W)) << "the steer has not arrived";
    // Half a unit from the dock, inside the "within" of 1.
    mover->transform()->SetPosition({9.5f, 0, 0});
    s.Apply(engine, 5, 21.0);  // arrived: the repeat is due a second later
    EXPECT_FALSE(in.HasAxis("Joystick"));
    s.Apply(engine, 6, 22.0);
    EXPECT_TRUE(in.GetKey(engine::KeyCode::W)) << "round 1";
    s.Apply(engine, 7, 24.0);
    EXPECT_NEAR(in.GetAxis("Joystick").x, 1.0f, 1e-4f);
    s.Apply(engine, 8, 25.1);  // the hold let go; "Done" is missing: round 2 starts
    EXPECT_FALSE(in.HasAxis("Joystick"));
    EXPECT_TRUE(in.GetKey(engine::KeyCode::W)) << "round 2";
    // "Done" appears in the middle of round 2. The repeat looks at its condition between rounds,
    // so this round still plays to its end.
    engine::GameObject::Create("Done");
    s.Apply(engine, 9, 27.2);
    EXPECT_FALSE(in.GetKey(engine::KeyCode::S)) << "the outer clock is held while the round plays";
    s.Apply(engine, 10, 28.3);  // round 2 over and "Done" shows: the repeat ends
    // The repeat started at script time 1 and ended at 28.3, so the S event at 1.5 is due at 28.8.
    s.Apply(engine, 11, 28.9);
    EXPECT_TRUE(in.GetKey(engine::KeyCode::S)) << "later events count from the repeat's end";

    // A repeat whose condition never shows plays all its rounds, then says so.
    engine::LogCapture log;
    // Steps by half a second from 29.0 to 32.5. The second repeat is due at script time 2, which
    // is 29.3, leaving ample steps for its two short rounds.
    for (long f = 12; f < 20; ++f) s.Apply(engine, f, 29.0 + 0.5 * static_cast<double>(f - 12));
    EXPECT_TRUE(log.Contains("repeat until 'active:Never' gave up")) << "two rounds, then on";
    EXPECT_FALSE(log.Contains("wait for"));
}

// The text to compare with is taken anew as each round begins. If round 2 still compared with "DAY
// 1", it would see "DAY 2" as a change and end at once.
TEST(RunnerTest, AChangedWaitComparesWithTheTextItsRoundBeganWith) {
    engine::Engine engine;
    engine::Text* day = engine::GameObject::Create("Day")->AddComponent<engine::Text>();
    day->text = "DAY 1";
    app::InputScript s;
    std::string error;
    // Each round is one day: it waits for the day to move on from the day it began in.
    ASSERT_TRUE(s.Parse(nlohmann::json::parse(R"({"events": [
        {"at": 0, "repeat": [{"at": 0, "key": "W"}, {"at": 0.5, "wait": "changed:Day", "for": 30}],
         "until": "text:Day", "is": "DAY 3", "times": 5},
        {"at": 0, "key": "S"}]})"),
                        "s.json", error))
        << error;
    auto& in = engine.input();
    // Captures from the first Apply on, so the later check that nothing gave up covers the whole
    // script.
    engine::LogCapture log;
    s.Apply(engine, 1, 0.0);
    EXPECT_TRUE(in.GetKey(engine::KeyCode::W)) << "round 1 begins in day 1";
    s.Apply(engine, 2, 1.0);
    // The wait began at 0.5 and may last 30 seconds, so at 10.0 it is still holding.
    s.Apply(engine, 3, 10.0);
    EXPECT_FALSE(in.GetKey(engine::KeyCode::W)) << "held: still day 1";
    day->text = "DAY 2";
    // One Apply call both ends round 1 and starts round 2, so W is already down in the same call.
    s.Apply(engine, 4, 11.0);  // day 2: round 1 ends, round 2 begins in day 2
    EXPECT_TRUE(in.GetKey(engine::KeyCode::W)) << "round 2";
    s.Apply(engine, 5, 12.0);
    s.Apply(engine, 6, 20.0);
    EXPECT_FALSE(in.GetKey(engine::KeyCode::W)) << "round 2 waits for the day after day 2, not for day 2";
    EXPECT_FALSE(in.GetKey(engine::KeyCode::S));
    day->text = "DAY 3";
    // The repeat stops after two of its five rounds, and S, due at once after it, is pressed in
    // this same call.
    s.Apply(engine, 7, 21.0);  // round 2 over, and day 3 shows: the repeat ends
    EXPECT_TRUE(in.GetKey(engine::KeyCode::S));
    EXPECT_FALSE(log.Contains("gave up"));

    // A text that is not there never counts as changed.
    app::InputScript n;
    ASSERT_TRUE(n.Parse(nlohmann::json::parse(R"({"events": [{"at": 0, "wait": "changed:Nowhere", "for": 1}, {"at": 0, "key": "A"}]})"),
                        "n.json", error));
    n.Apply(engine, 1, 0.0);
    n.Apply(engine, 2, 0.5);
    EXPECT_FALSE(in.GetKey(engine::KeyCode::A));
    // The limit of one second has passed. A missing text ends the wait by giving up, not by
    // counting as a change.
    n.Apply(engine, 3, 1.5);
    EXPECT_TRUE(log.Contains("wait for 'changed:Nowhere' gave up"));
}

// Covers how a path such as "Row#2" is resolved and how the conditions differ: "active" asks about
// the object, "shown" also about what hides it, "interactable" also about whether it takes a
// click.
TEST(RunnerTest, ANumberedPathStepCountsOnlyTheActiveChildrenOfThatName) {
    engine::Engine engine;
    engine::Transform* list = engine::GameObject::Create("List")->transform();
    engine::GameObject::Create("Row", list);
    // Being inactive, this row is skipped in the count. The row with the mark is the third one
    // created but answers to "Row#2", and there is no "Row#3".
    engine::GameObject::Create("Row", list)->SetActive(false);  // pooled away: not on screen
    engine::GameObject::Create("Other", list);
    engine::GameObject::Create("Mark", engine::GameObject::Create("Row", list)->transform());
    // A window still fading in: active, but its canvas is off.
    engine::GameObject* window = engine::GameObject::Create("Window");
    // Only the canvas is switched off and the object stays active, so "active" holds for its child
    // while "shown" doesn't.
    window->AddComponent<engine::Canvas>()->SetEnabled(false);
    engine::GameObject::Create("Buy", window->transform());
    // A screen kept active but faded out by its group, and one open.
    engine::GameObject* faded = engine::GameObject::Create("Faded");
    auto* group = faded->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0);
    group->blocksRaycasts = false;
    engine::GameObject::Create("Back", faded->transform());
    engine::GameObject* open = engine::GameObject::Create("Open");
    // A group with its default settings, to show that having a group doesn't by itself hide a
    // child or block its clicks.
    open->AddComponent<engine::CanvasGroup>();
    engine::GameObject::Create("Back", open->transform())->AddComponent<engine::Button>();
    // A greyed-out button on the open screen, one on the faded screen, and a label.
    engine::GameObject::Create("Add", open->transform())->AddComponent<engine::Button>()->interactable = false;
    // This button is usable in itself, so only the faded group above it can make the condition
    // fail.
    engine::GameObject::Create("Add", faded->transform())->AddComponent<engine::Button>();
    engine::GameObject::Create("Label", open->transform());
    app::InputScript s;
    std::string error;
    // The waits run one after another, each with a limit of one second. The last is meant to give
    // up, so its message also proves that all the earlier ones were reached.
    ASSERT_TRUE(s.Parse(nlohmann::json::parse(R"({"events": [
        {"at": 0, "wait": "active:List/Row#2/Mark", "for": 1},
        {"at": 0, "wait": "inactive:List/Row#3", "for": 1},
        {"at": 0, "wait": "active:List/Row#1/Mark", "for": 1},
        {"at": 0, "wait": "active:Window/Buy", "for": 1},
        {"at": 0, "wait": "shown:Window/Buy", "for": 1},
        {"at": 0, "wait": "shown:Faded/Back", "for": 1},
        {"at": 0, "wait": "shown:Open/Back", "for": 1},
        {"at": 0, "wait": "interactable:Open/Back", "for": 1},
        {"at": 0, "wait": "interactable:Open/Add", "for": 1},
        {"at": 0, "wait": "interactable:Faded/Add", "for": 1},
        {"at": 0, "wait": "interactable:Open/Label", "for": 1}]})"),
                        "s.json", error))
        << error;
    engine::LogCapture log;
    // Twenty steps of 0.6 seconds reach 11.4. A failing wait needs two steps to pass its
    // one-second limit, so the six that fail take about 7.2 seconds.
    for (long f = 1; f < 21; ++f) s.Apply(engine, f, 0.6 * static_cast<double>(f - 1));
    EXPECT_FALSE(log.Contains("'active:List/Row#2/Mark' gave up"));
    EXPECT_FALSE(log.Contains("'inactive:List/Row#3' gave up"));
    EXPECT_TRUE(log.Contains("'active:List/Row#1/Mark' gave up")) << "the first row has no mark";
    EXPECT_FALSE(log.Contains("'active:Window/Buy' gave up"));
    EXPECT_TRUE(log.Contains("'shown:Window/Buy' gave up")) << "not drawn while its canvas is off";
    EXPECT_TRUE(log.Contains("'shown:Faded/Back' gave up")) << "its group hides it";
    EXPECT_FALSE(log.Contains("'shown:Open/Back' gave up"));
    // "interactable:" holds where a click would be taken.
    EXPECT_FALSE(log.Contains("'interactable:Open/Back' gave up"));
    EXPECT_TRUE(log.Contains("'interactable:Open/Add' gave up")) << "its button is greyed out";
    EXPECT_TRUE(log.Contains("'interactable:Faded/Add' gave up")) << "its screen lets pointers through";
    EXPECT_TRUE(log.Contains("'interactable:Open/Label' gave up")) << "nothing there takes clicks";
}
