// The reachability part of the content check: the shipped map against its configuration, the
// same map against day tasks it cannot serve, and a small fixture map with tasks nothing reaches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/Reachability.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "game/Game.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"

namespace fs = std::filesystem;

namespace {

// Fixture behind each test here. SetUp builds a headless engine with the game installed, the test
// puts a map or prefab into it, Run steps it, and Check fills the two lists that Has and All read.
// A problem is a task that can't be completed on the map or guidance without a marker. A waiting
// entry is a task that is only listed, such as collecting gears.
struct ReachabilityTest : ::testing::Test {
    // The process id keeps test processes that run side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("ty-reach-" + std::to_string(::getpid()));
    std::unique_ptr<engine::Engine> eng;
    // Output of the latest Check call only, since Check empties both lists before filling them.
    std::vector<app::ContentProblem> problems, waiting;

    // Clears what an earlier run with the same process id may have left. Headless mode, the data
    // path and the content root are static settings, so they are in place before the engine is
    // built. The scene source and build list follow, because the tests load "Map_1" by name.
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Application::SetHeadless(true);
        engine::Application::SetPersistentDataPath(dir);
        engine::Resources::SetRoot(fs::path(TY_SOURCE_DIR) / "content");
        eng = std::make_unique<engine::Engine>();
        engine::InstallContentSceneSource(*eng);
        eng->SetBuildList({"Map_1"});
        game::Install(*eng);
    }
    // Uninstall works on the live engine, so it comes before the reset. The folder goes last, once
    // no engine is left that could use it.
    void TearDown() override {
        game::Uninstall(*eng);
        eng.reset();
        fs::remove_all(dir);
    }
    // Advances by fixed steps of a sixtieth of a second, whatever the wall clock says: Run(90) is
    // 1.5 seconds of game time.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) eng->Step(1.0f / 60);
    }
    // Returns the config the map's DataManager holds, so a scene with one must be loaded first. It
    // is a reference to the live object: tests that want other tasks copy it and replace whole
    // lists in the copy, which leaves the shipped task sets as they are.
    GameConfig& ShippedConfig() {
        auto* dm = eng->FindObjectOfType<DataManager>(true);
        EXPECT_TRUE(dm && dm->Config());
        return *dm->Config();
    }
    // May be called repeatedly in one test with different configs against the same map. The label
    // "map" ends up in each entry's where field, and Has matches on it.
    void Check(const GameConfig& config) {
        problems.clear();
        waiting.clear();
        app::CheckReachability(*eng, config, "map", problems, waiting);
    }
    // Both fragments must occur in the same entry, so a task named in one message and a reason
    // given in another don't count as a match.
    static bool Has(const std::vector<app::ContentProblem>& list, const std::string& a, const std::string& b = "") {
        for (auto& p : list)
            if (p.where == "map" && p.what.find(a) != std::string::npos && p.what.find(b) != std::string::npos)
                return true;
        return false;
    }
    // Failure text for SCOPED_TRACE. It must be called after Check, because the string is built at
    // that moment and doesn't follow later changes to the lists.
    std::string All() const {
        std::ostringstream s;
        for (auto& p : problems) s << "problem: " << p.what << "\n";
        for (auto& w : waiting) s << "waiting: " << w.what << "\n";
        return s.str();
    }
    // Builds one day's task set. The order of the pairs matters: the first pair becomes "task 0"
    // in the messages, the second "task 1".
    static std::shared_ptr<DailyTaskData> Day(int day, std::vector<std::pair<TaskType, int>> required) {
        auto set = std::make_shared<DailyTaskData>();
        set->Day = day;
        for (auto [type, n] : required) {
            DailyTaskStats t;
            t.Type = type;
            t.NumberOfProcess = n;
            set->TaskStats.push_back(t);
        }
        return set;
    }
    // Like Day, but for a level chapter, with an id as the third value that names the machine,
    // house or resource meant. The guidance target isn't a parameter; a test that needs one sets
    // targetTransform on the finished row.
    static std::shared_ptr<LevelTaskData> Chapter(int index, std::vector<std::tuple<TaskType, int, std::string>> tasks) {
        auto c = std::make_shared<LevelTaskData>();
        c->ChapterIndex = index;
        for (auto& [type, n, id] : tasks) {
            LevelTaskStats t;
            t.Type = type;
            t.NumberOfProcess = n;
            t.Id = id;
            c->TaskStats.push_back(t);
        }
        return c;
    }
};

}  // namespace

// Checks the shipped config first, then two hand-made chapters on the same loaded map. Only the
// chapters are swapped, so the shipped day sets are checked again each time.
TEST_F(ReachabilityTest, ShippedMapCanFinishEveryDayAndListsWhatWaits) {
    ASSERT_TRUE(eng->LoadScene("Map_1"));
    Run(90);
    Check(ShippedConfig());
    SCOPED_TRACE(All());
    EXPECT_TRUE(problems.empty());
    // The upgrade centre, the pads and the harbour stand on the map: their steps are checked, not listed.
    EXPECT_FALSE(Has(waiting, "(UPGRADE_LOADER_CAPACITY x1)"));
    EXPECT_FALSE(Has(waiting, "(OPEN_MACHINE x1)"));
    EXPECT_FALSE(Has(waiting, "(MAKE_SHIP_DELIVERY x1)"));
    // The office pad, the building slot and the village with its view stand too.
    for (const char* step : {"(OPEN_REALTOR x1)", "(RENT_HOUSE x1)", "(FINISH_HOUSE x1)", "(UPGRADE_HOUSE x1)"})
        EXPECT_FALSE(Has(waiting, step)) << step;

    // A house the map's village doesn't have can't be rented or upgraded there.
    GameConfig config = ShippedConfig();
    // The outer rows name a missing house and the middle one an existing house. Task 1 staying out
    // of the problems shows that the house is looked up per row and one bad row doesn't spoil its
    // neighbours.
    config.LevelTaskStats = {Chapter(1, {{TaskType::RENT_HOUSE, 1, "House_9"}, {TaskType::FINISH_HOUSE, 1, "House_2"},
                                         {TaskType::UPGRADE_HOUSE, 1, "House_9"}})};
    Check(config);
    EXPECT_TRUE(Has(problems, "level chapter 1 task 0 (RENT_HOUSE x1)", "the village has no house 'House_9'"));
    // Matches on the row alone, without a reason, so a complaint of another kind about task 1
    // fails here too.
    EXPECT_FALSE(Has(problems, "level chapter 1 task 1"));
    EXPECT_TRUE(Has(problems, "level chapter 1 task 2 (UPGRADE_HOUSE x1)", "the village has no house 'House_9'"));

    // Every row's guidance target needs its marker on the map; a waiting row is checked too.
    config.LevelTaskStats = {Chapter(1, {{TaskType::MACHINE_INPUT, 1, "Debarker"}, {TaskType::UPGRADE_HOUSE, 1, "House_1"},
                                         {TaskType::CUT_TREE, 1, ""}})};
    // The DEBARKER target has its marker on the map, BLADE_REPLACE has none, and the third row
    // keeps the default target. Together they cover a marker found, a marker missing and no marker
    // needed.
    config.LevelTaskStats[0]->TaskStats[0].targetTransform = TargetTransform::DEBARKER;
    config.LevelTaskStats[0]->TaskStats[1].targetTransform = TargetTransform::BLADE_REPLACE;
    Check(config);
    EXPECT_FALSE(Has(problems, "task 0 (MACHINE_INPUT x1)"));
    EXPECT_TRUE(Has(problems, "level chapter 1 task 1 (UPGRADE_HOUSE x1) points its guidance at BLADE_REPLACE",
                    "no marker on the map"));
    EXPECT_FALSE(Has(problems, "task 2 (CUT_TREE x1)")) << "a task without a place needs no marker";
}

// Day sets are measured against the forest that serves the day, and planting against the forest of
// the day before: day 2 plants in the first forest, day 3 in 'Forest2'.
TEST_F(ReachabilityTest, DayTasksTheForestsCannotServeAreNamedWithTheirIndex) {
    ASSERT_TRUE(eng->LoadScene("Map_1"));
    Run(90);
    GameConfig config = ShippedConfig();
    // The first wave's day sets: 15 required logs from a forest with five, and planting.
    config.DailyTaskStats = {Day(1, {{TaskType::LOG_PROCESS, 15}}),
                             Day(2, {{TaskType::LOG_PROCESS, 10}, {TaskType::PLANT_TREES, 10}}),
                             Day(3, {{TaskType::LOG_PROCESS, 12}, {TaskType::MACHINE_INPUT, 1}, {TaskType::PLANT_TREES, 13}})};
    Check(config);
    SCOPED_TRACE(All());
    // 15 logs asked against 5 on offer. The message must name the task index and the forest, so
    // that the row to change can be found from it.
    EXPECT_TRUE(Has(problems, "day 1 (task set of day 1) task 0 (LOG_PROCESS x15) can never be completed",
                    "forest 'Forest1' yields only 5 required logs"));
    EXPECT_FALSE(Has(problems, "day 2 (task set of day 2) task 0")) << "ten logs fit the second forest";
    EXPECT_FALSE(Has(problems, "day 2 (task set of day 2) task 1")) << "the first forest's twelve spots";
    // Planting has to be judged against the map's spots, not put aside in the waiting list.
    EXPECT_FALSE(Has(waiting, "PLANT_TREES"));
    // Day 3 fails in each row for its own reason: 12 logs against 11, a task type the daily hook
    // doesn't get, and 13 trees against 12 spots. One failing row must not stop the check of the
    // next.
    EXPECT_TRUE(Has(problems, "day 3 (task set of day 3) task 0 (LOG_PROCESS x12)", "11 required logs"));
    EXPECT_TRUE(Has(problems, "day 3 (task set of day 3) task 1 (MACHINE_INPUT x1)", "daily hook never receives"));
    EXPECT_TRUE(Has(problems, "day 3 (task set of day 3) task 2 (PLANT_TREES x13)",
                    "forest 'Forest2' has only 12 planting spots"));
}

// Uses a prefab in place of a scene, so the config is built by hand as well. Each task except
// COLLECT_GEAR must come back as a problem with its own reason.
TEST_F(ReachabilityTest, FixtureMapWithTasksNothingReaches) {
    std::ifstream in(fs::path(TY_SOURCE_DIR) / "tests/app/fixtures/UnreachableMap.prefab.json");
    std::stringstream text;
    text << in.rdbuf();
    // The prefab has to be registered under its name before Instantiate can find it by that name.
    engine::Resources::AddPrefab("Test/UnreachableMap", engine::Json::parse(text.str()));
    ASSERT_TRUE(engine::Instantiate("Test/UnreachableMap"));
    Run(5);
    GameConfig config;
    // One task set over two days: the set of day 1 is reported under day 1 and again under day 2.
    // The log task then fails for different reasons, no harvester on day 1 and no forest for slot
    // 2 on day 2.
    config.RefreshDay = 2;
    config.DailyTaskStats = {Day(1, {{TaskType::LOG_PROCESS, 2}, {TaskType::COLLECT_GEAR, 1}, {TaskType::PLANT_TREES, 1}})};
    // RENT_HOUSE is expected to fail for the same reason as OPEN_REALTOR, as both depend on the
    // office being opened. The chapter with index -1 tests a chapter whose tasks the level hook
    // doesn't get.
    config.LevelTaskStats = {Chapter(1, {{TaskType::CUT_TREE, 3, ""},
                                         {TaskType::SELL_RESOURCE, 1, "PLANK"},
                                         {TaskType::MACHINE_OUTPUT, 1, "Resaw"},
                                         {TaskType::FINISH_FOREST, 1, ""},
                                         {TaskType::MAKE_SHIP_DELIVERY, 1, ""},
                                         {TaskType::OPEN_REALTOR, 1, "Office"},
                                         {TaskType::RENT_HOUSE, 1, ""},
                                         {TaskType::PLANT_TREES, 1, ""}}),
                             Chapter(-1, {{TaskType::LOG_PROCESS, 1, ""}})};
    Check(config);
    SCOPED_TRACE(All());
    const struct {
        const char* task;
        const char* why;
    } unreachable[] = {
        {"day 1 (task set of day 1) task 0 (LOG_PROCESS x2)", "no harvester"},
        {"day 2 (task set of day 1) task 0 (LOG_PROCESS x2)", "no forest serves day slot 2"},
        {"level chapter 1 task 0 (CUT_TREE x3)", "no harvester"},
        {"level chapter 1 task 1 (SELL_RESOURCE x1)", "no sell point"},
        {"level chapter 1 task 2 (MACHINE_OUTPUT x1)", "no machine 'Resaw'"},
        {"level chapter 1 task 3 (FINISH_FOREST x1)", "nothing in the game reports FINISH_FOREST"},
        {"level chapter -1 task 0 (LOG_PROCESS x1)", "level hook never receives"},
        {"level chapter 1 task 4 (MAKE_SHIP_DELIVERY x1)", "no harbour with ship orders"},
        {"level chapter 1 task 5 (OPEN_REALTOR x1)", "no unlock spot opens the office"},
        {"level chapter 1 task 6 (RENT_HOUSE x1)", "no unlock spot opens the office"},
        {"level chapter 1 task 7 (PLANT_TREES x1)", "no planter point"},
        {"day 1 (task set of day 1) task 2 (PLANT_TREES x1)", "no planter point"},
        {"day 2 (task set of day 1) task 2 (PLANT_TREES x1)", "no planter point"},
    };
    for (auto& c : unreachable) EXPECT_TRUE(Has(problems, c.task, c.why)) << c.task;
    // The loop shows that no expected problem is missing, the count that there is none beyond
    // them: two for each of the two days, eight in chapter 1 and one in chapter -1 make 13.
    EXPECT_EQ(problems.size(), std::size(unreachable));
    // Gear collecting is the one task left over from the count. It must be listed as waiting, with
    // its reason.
    EXPECT_TRUE(Has(waiting, "day 1 (task set of day 1) task 1 (COLLECT_GEAR x1)", "gear pickups"));
}
