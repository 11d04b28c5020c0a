// Bad input at start: an input script with a field of the wrong type, and shipped content that
// fails once the game is running. Neither may abort the run or let it play on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/ContentCheck.h"
#include "app/runner/InputScript.h"
#include "app/runner/Runner.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {
// A temporary folder for one test. The process id keeps parallel runs apart and the counter keeps
// tests within one process apart. The destructor deletes the folder and points Resources back at
// the real content, so later tests do not read from a folder that is gone.
struct Scratch {
    fs::path root = fs::temp_directory_path() / ("ty-badinput-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // An earlier process with the same id may have left files behind.
    Scratch() { fs::remove_all(root); }
    ~Scratch() {
        fs::remove_all(root);
        engine::Resources::SetRoot(TY_SOURCE_DIR "/content");
    }
    // The folders come first because ofstream does not create them. The stream is a temporary that
    // closes at the end of its statement, so the text is on disk before the path is returned.
    // Writing to the same path again replaces the old text.
    fs::path Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
        return root / rel;
    }
    static inline int n = 0;
};

int RunGame(std::vector<std::string> args, std::string* err) {
    // The program name has to be in place before the pointers below are taken, since inserting
    // moves the strings. The strings then live in args until Main returns.
    args.insert(args.begin(), "timberyard");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // Normal output is dropped; only the error text goes back to the caller.
    std::ostringstream out, e;
    int rc = app::Main(static_cast<int>(argv.size()), argv.data(), out, e);
    *err = e.str();
    return rc;
}
}  // namespace

TEST(BadInputTest, AScriptFieldOfTheWrongTypeExitsWithTwoNamingTheEventAndField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is a piece to be found in the error text, not the whole of it. Events count
    // from 0, so a bad second event is reported as event 1. A finger of -1 is whole but still
    // refused, and 1e300 fits a double but is still refused as a joystick value.
    const Case cases[] = {
        {R"({"events":[{"at":7,"steer":"t","for":true}]})", "event 0: \"for\" must be a number, got true"},
        {R"({"events":[{"at":0,"quit":true},{"at":1,"steer":"t","within":"near"}]})", "event 1: \"within\" must be a number"},
        {R"({"events":[{"at":1,"steer":"t","from":3}]})", "event 0: \"from\" must be an object path, got 3"},
        {R"({"events":[{"at":1,"key":"W","hold":[1]}]})", "event 0: \"hold\" must be a number, got [1]"},
        {R"({"events":[{"at":1,"joystick":[0,1],"for":"long"}]})", "event 0: \"for\" must be a number"},
        {R"({"events":[{"at":1,"touch":"began","pos":[1,2],"finger":"one"}]})", "event 0: \"finger\" must be a whole number"},
        {R"({"events":[{"at":1,"touch":"ended","finger":-1}]})", "event 0: \"finger\" must be a whole number"},
        {R"({"events":[{"at":1,"joystick":[1e300,0]}]})", "event 0: \"joystick\" must be [x, y]"},
    };
    Scratch s;
    for (const Case& c : cases) {
        fs::path script = s.Write("script.json", c.json);
        std::string err;
        // The exit code has to be 2 for each bad script. The file is overwritten in every round,
        // so one scratch folder serves all the cases.
        EXPECT_EQ(RunGame({"--headless", "--frames", "1", "--data-dir", (s.root / "data").string(), "--script", script.string()}, &err), 2)
            << c.json;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // A number too large for a double: the file and the place.
    fs::path script = s.Write("script.json", "{\"events\": [\n {\"at\": 1e400, \"quit\": true}]}");
    std::string err;
    EXPECT_EQ(RunGame({"--headless", "--frames", "1", "--data-dir", (s.root / "data").string(), "--script", script.string()}, &err), 2);
    EXPECT_NE(err.find("script.json: line 2, column"), std::string::npos) << err;
}

// The smallest content that gets the game going: one scene holding just a DataManager. The value
// 1e10 is a valid number but out of range for its field, so the run has to end with 3 although 60
// frames were asked for.
TEST(BadInputTest, AConfigurationErrorAfterStartStopsTheRunWithThree) {
    Scratch s;
    s.Write("content/scenes/build.json", R"({"scenes": ["Map_1"]})");
    s.Write("content/scenes/Map_1.scene.json", R"({"objects": [{"name": "DataManager", "components": [{"type": "DataManager"}]}]})");
    s.Write("content/config/GameConfig.json", R"({"LoaderCapacity": 1e10})");
    std::string err;
    EXPECT_EQ(RunGame({"--headless", "--frames", "60", "--data-dir", (s.root / "data").string(), "--content-dir",
                   (s.root / "content").string()},
                  &err),
              3);
    EXPECT_NE(err.find("timberyard: content error: "), std::string::npos) << err;
    EXPECT_NE(err.find("field 'LoaderCapacity': 10000000000.0 is out of range"), std::string::npos) << err;
    // Nothing was saved over on a configuration of zeros.
    EXPECT_FALSE(fs::exists(s.root / "data/SaveFile.es3"));
}

// Calls the checker directly, with no game run. Each bad file carries one kind of mistake, so
// every expected report can be tied to its own path.
TEST(BadInputTest, TheContentCheckReportsValuesThatWouldSpoilPlay) {
    Scratch s;
    s.Write("content/scenes/build.json", R"({"scenes": ["Map_1"]})");
    // The child object named Saw gives the check a known sound to compare names with.
    s.Write("content/scenes/Map_1.scene.json", R"({"objects": [
        {"name": "Audio", "components": [{"type": "AudioManager"}], "children": [{"name": "Saw", "components": [{"type": "AudioItem"}]}]}]})");
    // 1e39 fits a double but is above the largest float, about 3.4e38.
    s.Write("content/config/GameConfig.json", R"({"DefaultLoaderSpeed": 1e39})");
    s.Write("content/prefabs/Clip.prefab.json",
            R"({"name": "Clip", "components": [{"type": "Animation", "clips": [{"name": "Work", "length": 0}]}]})");
    s.Write("content/prefabs/Recipe.prefab.json",
            R"({"name": "Recipe", "components": [{"type": "MachineSystem.DebarkerController", "recipe": 99999}]})");
    s.Write("content/prefabs/Sound.prefab.json",
            R"({"name": "Sound", "components": [{"type": "MachineSystem.DebarkerController", "id": "D", "sound": "Sawww"}]})");
    auto problems = app::CheckContent(s.root / "content");
    std::ostringstream all;
    for (auto& p : problems) all << p.where << ": " << p.what << "\n";
    // The path has to match in full, the message only in part. Paths are relative to the content
    // folder.
    auto has = [&](const std::string& where, const std::string& what) {
        for (auto& p : problems)
            if (p.where == where && p.what.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("config/GameConfig.json", "field 'DefaultLoaderSpeed': 1e+39 is out of range")) << all.str();
    EXPECT_TRUE(has("prefabs/Clip.prefab.json", "field 'clips[0].length': must be above 0.0, got 0")) << all.str();
    EXPECT_TRUE(has("prefabs/Recipe.prefab.json", "field 'recipe': unknown value 99999")) << all.str();
    EXPECT_TRUE(has("prefabs/Sound.prefab.json", "no sound named 'Sawww'")) << all.str();
    // The closing quote matters: without it, the search for 'Saw' would also match the report
    // about 'Sawww'.
    EXPECT_FALSE(has("prefabs/Sound.prefab.json", "no sound named 'Saw'")) << all.str();
}
