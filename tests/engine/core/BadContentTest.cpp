// Content that once aborted the game or loaded a misleading value: each is a load error
// naming the file and the place.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"

using namespace engine;

namespace {
// Each test gets a fresh Engine, with Good already loaded before its body runs. The DataTestThing
// used by the cases is registered in DataTest.cpp, so both files must be linked into one test
// program.
struct BadContentTest : ::testing::Test {
    void SetUp() override {
        // Set before anything is loaded, since the scene files are looked up under this root.
        Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "tests/engine/core/fixtures/content");
        InstallContentSceneSource(engine);
        // NumberOverflow has to be listed although it can't load: a scene missing from the list
        // fails with a build list error and would never reach the parser.
        engine.SetBuildList({"Good", "NumberOverflow"});
        ASSERT_TRUE(engine.LoadScene("Good"));
    }
    // The error of instantiating `json` as a prefab, or empty when it built.
    std::string BuildError(const std::string& json) {
        // Every call reuses this one path, so the tables below rely on a later AddPrefab replacing
        // the earlier prefab.
        Resources::AddPrefab("Memory/Case", Json::parse(json));
        // Capturing starts after the prefab is added, so only what Instantiate logs is looked at.
        LogCapture log;
        GameObject* go = Instantiate("Memory/Case");
        if (go) {
            // Outside a frame this takes effect at once, so nothing built here is left for the
            // next case.
            Destroy(go);
            return {};
        }
        for (auto& l : log.Lines())
            if (l.level >= LogLevel::Error) return l.text;
        // Not empty on purpose: a silent failure must not pass for a successful build, nor match
        // any expected message.
        return "(failed without an error)";
    }
    Engine engine;
};
}  // namespace

// The same broken file is read twice: directly, where the error comes back in a string, and as a
// scene, where it has to reach the log.
TEST_F(BadContentTest, ANumberTooLargeForADoubleIsAnErrorWithLineAndColumn) {
    std::string error;
    EXPECT_FALSE(Resources::LoadJson("scenes/NumberOverflow", &error, ".scene.json"));
    EXPECT_NE(error.find("NumberOverflow.scene.json: line 2, column"), std::string::npos) << error;
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
    LogCapture log;
    EXPECT_FALSE(engine.LoadScene("NumberOverflow"));
    EXPECT_TRUE(log.Contains("NumberOverflow.scene.json: line 2", LogLevel::Error));
    // Plain syntax errors keep their own place.
    EXPECT_EQ(DescribeJsonError("{\n \"a\": }").rfind("parse error at line 2, column 7", 0), 0u)
        << DescribeJsonError("{\n \"a\": }");
}

// Messages are matched as substrings, so whatever precedes the field name in the log line doesn't
// matter.
TEST_F(BadContentTest, BadValuesAreErrorsNamingTheFieldAndTheValue) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Values are echoed as JSON stored them: 1e10 is a floating-point number and prints as
    // 10000000000.0, while 2147483648 stays an integer, one above the largest int. 1e39 parses as
    // a double but exceeds the largest float, about 3.4028e38.
    const Case cases[] = {
        // Prefab-instance entries: a wrong type for an override.
        {R"({"name": "R", "children": [{"prefab": "Prefabs/Item/Common/Log", "name": 7}]})",
         "field 'name': expected a string, got 7"},
        {R"({"name": "R", "children": [{"prefab": "Prefabs/Item/Common/Log", "tag": [1]}]})",
         "field 'tag': expected a string, got [1]"},
        {R"({"name": "R", "children": [{"prefab": "Prefabs/Item/Common/Log", "active": "yes"}]})",
         "field 'active': expected true or false, got \"yes\""},
        {R"({"name": "R", "children": [{"prefab": "Prefabs/Item/Common/Log", "id": {}}]})",
         "field 'id': expected a string, got {}"},
        // Whole numbers: out of range or not whole.
        {R"({"name": "T", "components": [{"type": "DataTestThing", "count": 1e39}]})",
         "field 'count': 1e+39 is out of range (-2147483648 to 2147483647)"},
        {R"({"name": "T", "components": [{"type": "DataTestThing", "count": 1e10}]})",
         "field 'count': 10000000000.0 is out of range"},
        {R"({"name": "T", "components": [{"type": "DataTestThing", "count": 2147483648}]})",
         "field 'count': 2147483648 is out of range"},
        {R"({"name": "T", "components": [{"type": "DataTestThing", "count": 2.5}]})",
         "field 'count': expected a whole number, got 2.5"},
        // Numbers beyond a float would turn into infinity.
        {R"({"name": "T", "components": [{"type": "DataTestThing", "speed": 1e39}]})",
         "field 'speed': 1e+39 is out of range"},
        {R"({"name": "T", "scale": 1e39})", "field 'scale': 1e+39 is out of range"},
        {R"({"name": "T", "position": [0, -1e39, 0]})", "field 'position': -1e+39 is out of range"},
        // A named enum given as a number it doesn't name.
        {R"({"name": "T", "components": [{"type": "DataTestThing", "kind": 99999}]})",
         "field 'kind': unknown value 99999"},
    };
    // The second BuildError runs only when the check fails, to print what was logged instead.
    for (const Case& c : cases) EXPECT_NE(BuildError(c.json).find(c.message), std::string::npos) << c.json << "\n" << BuildError(c.json);
}

// The accepted side of the same limits: an empty result means the prefab built.
TEST_F(BadContentTest, ValuesWithinRangeStillLoad) {
    // The lowest int is still in range, and an enum may be given as a number when it names a
    // value, here 1 for Rare.
    EXPECT_EQ(BuildError(R"({"name": "T", "components": [{"type": "DataTestThing", "count": -2147483648, "kind": 1}]})"), "");
    // 3.0 counts as whole despite its decimal point, and 3.4e38 lies just below the float limit.
    EXPECT_EQ(BuildError(R"({"name": "T", "components": [{"type": "DataTestThing", "count": 3.0, "speed": 3.4e38}]})"), "");
    EXPECT_EQ(BuildError(R"({"name": "R", "children": [{"prefab": "Prefabs/Item/Common/Log", "name": "L", "active": false}]})"), "");
}
