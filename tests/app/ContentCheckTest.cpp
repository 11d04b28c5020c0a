/*
 * Tests the content checker on a small broken content tree written to a temporary folder.
 * BrokenContent seeds the same faults for every test, and a test writes further files on top
 * before running the check. Because the seeded faults are always reported too, the tests search or
 * filter the list and never expect it to be empty. One test goes through app::Main instead, to
 * cover the exit code and the printed report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/ContentCheck.h"
#include "app/runner/Runner.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;

namespace {
// The folder name holds just the process id, so one process can have only one of these alive at a
// time. Both the constructor and the destructor clear it.
struct BrokenContent {
    fs::path root = fs::temp_directory_path() / ("ty-check-" + std::to_string(::getpid()));
    BrokenContent() {
        fs::remove_all(root);
        // Lists a second scene, Gone, that has no file.
        Write("scenes/build.json", R"({"scenes": ["Map_1", "Gone"]})");
        Write("scenes/Map_1.scene.json",
              R"({"objects": [{"name": "GameManager", "components": [{"type": "NoSuchComponent"}]}]})");
        Write("prefabs/Bad.prefab.json",
              R"({"name": "Bad", "components": [{"type": "Settings", "noSuchField": 3}]})");
        // The address points to a prefab that is not written either.
        Write("config/addresses.json", R"({"addresses": {"Assets/Tree.prefab": "Prefabs/Trees/Nope.prefab"}})");
        // No config/GameConfig.json at all.
    }
    ~BrokenContent() {
        fs::remove_all(root);
        // Later tests in this process need the real content again, not the deleted folder.
        engine::Resources::SetRoot(TY_SOURCE_DIR "/content");
    }
    void Write(const std::string& rel, const std::string& text) {
        // An existing file is replaced, which lets a test swap out a seeded one such as the Map_1
        // scene.
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
};

// The path has to be equal, while the message only has to contain the text, so a change of wording
// around it does no harm.
bool Has(const std::vector<app::ContentProblem>& problems, const std::string& where, const std::string& what) {
    for (auto& p : problems)
        if (p.where == where && p.what.find(what) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(ContentCheckTest, EveryProblemIsReportedWithItsFile) {
    BrokenContent content;
    auto problems = app::CheckContent(content.root);
    std::ostringstream all;
    for (auto& p : problems) all << p.where << ": " << p.what << "\n";
    // Adds the full list to the message of any check below that fails.
    SCOPED_TRACE(all.str());

    EXPECT_TRUE(Has(problems, "config/GameConfig.json", "config/GameConfig"));
    EXPECT_TRUE(Has(problems, "config/addresses.json", "'Assets/Tree.prefab' names 'Prefabs/Trees/Nope.prefab'"));
    EXPECT_TRUE(Has(problems, "scenes/Map_1.scene.json", "NoSuchComponent"));
    EXPECT_TRUE(Has(problems, "scenes/build.json", "lists 'Gone'"));
    EXPECT_TRUE(Has(problems, "prefabs/Bad.prefab.json", "noSuchField"));
}

TEST(ContentCheckTest, MapSceneNeedsEachManagerExactlyOnce) {
    BrokenContent content;
    // One scene covers both ways to be wrong: Settings is there twice and DataManager not at all.
    content.Write("scenes/Map_1.scene.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Settings"}]},
        {"name": "B", "components": [{"type": "Settings"}]}]})");
    auto problems = app::CheckContent(content.root);
    EXPECT_TRUE(Has(problems, "scenes/Map_1.scene.json", "2 of Settings in the scene (one expected)"));
    EXPECT_TRUE(Has(problems, "scenes/Map_1.scene.json", "no DataManager in the scene (one expected)"));
}

TEST(ContentCheckTest, CommandExitsWithContentErrorAndListsProblems) {
    BrokenContent content;
    std::string contentDir = content.root.string();
    std::vector<std::string> args = {"timberyard", "--check-content", "--content-dir", contentDir};
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until Main returns.
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    EXPECT_EQ(app::Main(static_cast<int>(argv.size()), argv.data(), out, err), app::kContentError);
    // Each problem is printed with its path first, and a closing text speaks of the number of
    // problems.
    EXPECT_NE(err.str().find("scenes/Map_1.scene.json: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("content problem(s)"), std::string::npos);
}

// Of the six rows only two may be reported. The lower-case path has to find CutTree.png, so case
// is ignored, and a label that merely starts with "Sprites" is not taken for a path. The nested
// icon shows that good paths deeper in the rows raise no false report.
TEST(ContentCheckTest, SpritePathsWithoutPicturesAreReported) {
    BrokenContent content;
    // The picture files hold plain text, so a file that merely exists has to be enough here.
    content.Write("sprites/Tasks/CutTree.png", "png");
    content.Write("sprites/Prefabs/Sprites/Gear.png", "png");
    content.Write("prefabs/Cards.prefab.json", R"({"name": "Cards", "rows": [
        {"Render": "Sprites/Tasks/CutTree"}, {"Render": "sprites/tasks/cuttree"},
        {"Render": "Sprites/Tasks/Missing"}, {"nested": {"icon": "Prefabs/Sprites/Gear"}},
        {"icon": "Prefabs/Sprites/Nope"}, {"label": "Sprites are fun"}]})");
    auto problems = app::CheckContent(content.root);
    std::vector<std::string> sprites;
    for (auto& p : problems)
        if (p.what.find("names sprite") != std::string::npos) sprites.push_back(p.where + ": " + p.what);
    // Sorted because the order of the reports is not what is being tested.
    std::sort(sprites.begin(), sprites.end());
    EXPECT_EQ(sprites, (std::vector<std::string>{
                           "prefabs/Cards.prefab.json: names sprite 'Prefabs/Sprites/Nope', which has no picture in sprites/",
                           "prefabs/Cards.prefab.json: names sprite 'Sprites/Tasks/Missing', which has no picture in sprites/"}));
}

// A template may be named with or without the .prefab ending, and both forms have to find the same
// file. The folder path ending in a slash must not be reported as a template.
TEST(ContentCheckTest, TemplatesNamedByContentOrLoadedOnUseMustExist) {
    BrokenContent content;
    content.Write("prefabs/Item/Common/Plank.prefab.json", R"({"name": "Plank"})");
    content.Write("prefabs/Spawner.prefab.json", R"({"name": "Spawner", "rows": [
        {"template": "Prefabs/Item/Common/Plank"}, {"template": "Prefabs/Item/Common/Plank.prefab"},
        {"nested": {"template": "Prefabs/Item/Nope"}}, {"folder": "Prefabs/UnlockObjects/"}]})");
    auto problems = app::CheckContent(content.root);
    std::vector<std::string> named;
    for (auto& p : problems)
        if (p.what.find("names template") != std::string::npos) named.push_back(p.where + ": " + p.what);
    // Compares the whole filtered list, so an extra report fails the test as much as a lost one.
    EXPECT_EQ(named, (std::vector<std::string>{
                         "prefabs/Spawner.prefab.json: names template 'Prefabs/Item/Nope', which has no file"}));
    // The pieces a machine makes are loaded only when one leaves it.
    EXPECT_TRUE(Has(problems, "prefabs/", "the game loads template 'Prefabs/Item/Rare/PLANK'"));
    // The file was written as Plank, so finding it under PLANK means that case does not count.
    EXPECT_FALSE(Has(problems, "prefabs/", "'Prefabs/Item/Common/PLANK'"));
}
