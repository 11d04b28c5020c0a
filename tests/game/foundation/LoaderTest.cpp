/*
 * Runs the start-up loader scene frame by frame and checks how long it takes to reach the map and
 * which parameter values are then in force. A test scripts the platform first (connectivity reply,
 * remote values, init delay), then calls Start, which loads the scene and subscribes to the
 * loader's events, then RunUntilMap. ABParameters holds static values that outlive an engine, so
 * both SetUp and TearDown reset them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/Loader.h"
#include "game/foundation/PlayerPrefs.h"

using namespace engine;

namespace {
struct LoaderTest : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<Engine> eng;
    Loader* loader = nullptr;
    int errors = 0, successes = 0;
    Subscription s1, s2;

    void SetUp() override {
        static int n = 0;
        dir = std::filesystem::temp_directory_path() / ("ty-loader-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(dir);
        Application::SetPersistentDataPath(dir);
        Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "content");
        ABParameters::ResetToBuiltIn();
        errors = successes = 0;
        // A test may call SetUp again while an engine is alive, so the old one goes before the new
        // one is constructed.
        eng.reset();
        eng = std::make_unique<Engine>();
        eng->SetBuildList({"Splash", "Spare", "Loader", "Map_1"});
        eng->RegisterScene("Loader", [](Scene&, std::string&) {
            GameObject::Create("Loader")->AddComponent<Loader>();
            return true;
        });
        eng->RegisterScene("Map_1", [](Scene&, std::string&) {
            GameObject::Create("Map1Marker");
            return true;
        });
    }
    void TearDown() override {
        eng.reset();
        ABParameters::ResetToBuiltIn();
        std::filesystem::remove_all(dir);
    }
    // A failed ASSERT_TRUE returns from Start only; the calling test runs on.
    void Start() {
        ASSERT_TRUE(eng->LoadScene("Loader"));
        loader = eng->FindObjectOfType<Loader>();
        s1 = loader->OnConnectionError.Subscribe([this] { ++errors; });
        s2 = loader->OnConnectionSuccess.Subscribe([this] { ++successes; });
    }
    // Frames until the map is the active scene (or the limit).
    int RunUntilMap(int limit = 2000) {
        for (int f = 1; f <= limit; ++f) {
            eng->Step(1.0f / 60);
            if (eng->activeSceneName() == "Map_1") return f;
        }
        return -1;
    }
    // Scripts one reply to the connectivity check, a failure as well as a success: status 200 goes
    // with Success, 0 with the others.
    void Online(WebResult result = WebResult::Success) {
        auto t = std::make_unique<ScriptedTransport>();
        t->Push(result, result == WebResult::Success ? 200 : 0, 2);
        Platform().connectivity().SetAddress("http://127.0.0.1:9/check");
        Platform().SetHttpTransport(std::move(t));
    }
};
}  // namespace

TEST_F(LoaderTest, EachFailedCheckLoadsTheMapWithBuiltInValues) {
    for (WebResult r : {WebResult::ConnectionError, WebResult::ProtocolError, WebResult::DataProcessingError}) {
        // Each round needs fresh counters and a fresh engine, as errors must be 1 for every kind
        // of failure and not 1, 2, 3.
        SetUp();
        Online(r);
        // The opposite of the built-in true, so copying remote values after a failed check would
        // break the expectation below.
        Platform().localRemoteConfig()->SetValue("B_DIFFICULTY_RESET_ON", false);
        Start();
        EXPECT_EQ(Time::targetFrameRate(), -1);
        int frames = RunUntilMap();
        EXPECT_EQ(Time::targetFrameRate(), 15);
        // Half a second is 30 frames at 1/60 s; the bounds leave some slack around that.
        EXPECT_GT(frames, 25);  // half a second after the check
        EXPECT_LT(frames, 60);
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(successes, 0);
        EXPECT_TRUE(ABParameters::DIFFICULTY_RESET_ON);
        TearDown();
    }
    // The framework calls TearDown once more after the body; this gives that call its own SetUp.
    SetUp();
}

TEST_F(LoaderTest, NoCheckPageSetStartsOfflineAtOnce) {
    Start();
    EXPECT_GT(RunUntilMap(), 0);
    EXPECT_TRUE(ABParameters::DIFFICULTY_RESET_ON);
}

TEST_F(LoaderTest, OnlineCopiesRemoteValuesOnceTheyArriveThenLoads) {
    Online();
    auto* remote = Platform().localRemoteConfig();
    ASSERT_TRUE(remote);
    remote->SetInitDelay(30);
    remote->SetValue("I_DRONE_SPEED", 12LL);
    remote->SetValue("B_HVA_ENABLE", true);
    Start();
    int frames = RunUntilMap();
    // The delay counts as 30 frames of waiting for the values, and 25 is the lower bound for the
    // half second that follows.
    EXPECT_GT(frames, 30 + 25);
    EXPECT_EQ(successes, 1);
    // Remote keys and fields differ in name and type: the integer 12 under I_DRONE_SPEED ends up
    // as 12.0f in DRONE_SPEED.
    EXPECT_FLOAT_EQ(ABParameters::DRONE_SPEED, 12.0f);
    EXPECT_TRUE(ABParameters::HIGH_VALUE_ADS_ENABLED);
    // Absent remote key: the remote default, not the built-in one.
    EXPECT_FALSE(ABParameters::DIFFICULTY_RESET_ON);
}

// The delay is far beyond the 2000 frames of RunUntilMap, so only the loader's own time limit can
// end the wait. Five seconds are 300 frames, and the half second before loading makes about 330,
// inside the 300 to 360 allowed. The built-in values then stay in force.
TEST_F(LoaderTest, ASilentRemoteServiceIsWaitedForAtMostFiveSeconds) {
    Online();
    Platform().localRemoteConfig()->SetInitDelay(100000);
    Start();
    int frames = RunUntilMap();
    EXPECT_GT(frames, 5 * 60);
    EXPECT_LT(frames, 6 * 60);
    EXPECT_TRUE(ABParameters::DIFFICULTY_RESET_ON);
}

// Being a registered scene isn't enough: Loader is in the build list and has a builder, yet it
// falls back to Map_1 just as the unknown Nowhere does. The log is captured anew in each round, so
// a message from one case can't satisfy the next.
TEST_F(LoaderTest, SceneNamePreferenceMustNameAMap) {
    Start();
    const std::pair<const char*, const char*> cases[] = {{"", "Map_1"}, {"Map_1", "Map_1"}, {"Nowhere", "Map_1"}, {"Loader", "Map_1"}};
    for (auto& [pref, expected] : cases) {
        if (*pref) PlayerPrefs::SetString("SceneName", pref);
        else PlayerPrefs::DeleteKey("SceneName");
        LogCapture log;
        EXPECT_EQ(loader->ChooseScene(), expected) << pref;
        if (*pref && std::string(pref) != "Map_1") {
            EXPECT_TRUE(log.Contains("no map of this game")) << pref;
        }
    }
}

// A half goes to the even neighbour. Rounding halves up would give 13 for 12.5 and 43 for 42.5.
TEST(LoaderBarTest, RoundsHalfToEven) {
    EXPECT_EQ(Loader::BarValue(12.5f), 12);
    EXPECT_EQ(Loader::BarValue(37.5f), 38);
    EXPECT_EQ(Loader::BarValue(42.5f), 42);
    EXPECT_EQ(Loader::BarValue(43.5f), 44);
    EXPECT_EQ(Loader::BarValue(99.9f), 100);
}
