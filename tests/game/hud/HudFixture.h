/*
 * Gives each test its own data folder and a seeded engine with Map_1 loaded, then lets the test
 * advance time by hand. SetUp prepares the folder and paths before Restart creates the engine, and
 * TearDown drops the engine before deleting the folder. Restart may also be called in the middle
 * of a test; it keeps the folder, so saved progress carries over. Find underlies the path helpers
 * and records a test failure for a missing object, while the short accessors fetch the current
 * instances on each call and so stay valid across a restart.
 */
#pragma once
// The real Map_1 scene (managers, HUD, screens, sound bank, settings) in a temp data folder,
// stepped at 60 frames a second, with helpers to reach the pieces by path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "engine/platform/Platform.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/HUD.h"

struct HudFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60;
    std::filesystem::path dir;
    // Shares its name with the namespace. A name before :: is looked up only among namespaces and
    // types, so engine::Engine still resolves inside the fixture.
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        // The process id keeps parallel runs apart and the counter keeps tests within one process
        // apart.
        static int n = 0;
        dir = std::filesystem::temp_directory_path() /
              ("ty-hud-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        // An earlier run that ended early may have left a folder under the same name, and its
        // saves would leak into this test.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir);
        engine::Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "content");
        Restart();
    }
    void TearDown() override {
        // Must come before the folder is removed, since closing the engine can still write saves.
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    // A fresh engine on Map_1, as after an application restart. `beforeLoad` can script the
    // platform first.
    void Restart(const std::function<void()>& beforeLoad = {}) {
        // Destroys the old engine first; assigning directly would construct the new one while the
        // old one was still alive.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        // A fixed seed makes random choices repeat from run to run.
        engine::Random::Seed(7);
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        if (beforeLoad) beforeLoad();
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Step(kDt);  // Start runs
    }
    void Step(float seconds) {
        // Rounds to whole frames, so 0.5 seconds is 30 frames and 3 seconds is 180. At least one
        // frame runs, even for a zero or very short time.
        int frames = std::max(1, static_cast<int>(std::lround(seconds / kDt)));
        for (int i = 0; i < frames; ++i) engine->Step(kDt);
    }

    // By path from a root of the scene, inactive objects included.
    engine::GameObject* Find(const std::string& path) {
        // Without a slash, substr receives npos and first becomes the whole path, which then means
        // the root itself.
        const auto slash = path.find('/');
        const std::string first = path.substr(0, slash);
        engine::GameObject* go = nullptr;
        for (engine::GameObject* root : engine->activeScene()->GetRootGameObjects())
            if (root->name() == first) {
                // If several roots share the name, the search goes on until one of them contains
                // the rest of the path.
                if (slash == std::string::npos)
                    go = root;
                else if (engine::Transform* t = root->transform()->Find(path.substr(slash + 1)))
                    go = t->gameObject();
                if (go) break;
            }
        EXPECT_TRUE(go) << path;
        return go;
    }
    template <typename T>
    T* Get(const std::string& path) {
        engine::GameObject* go = Find(path);
        T* c = go ? go->GetComponent<T>() : nullptr;
        EXPECT_TRUE(c) << path << " has no " << engine::TypeOf<T>().name;
        return c;
    }
    bool Active(const std::string& path) {
        engine::GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }

    HUD* Hud() { return HUD::Instance(); }
    PlayerStats* Stats() { return PlayerStats::Instance(); }
    GameplayLinks& Links() { return GameplayLinks::Get(); }
    engine::LocalAnalytics* Analytics() { return engine::Platform().localAnalytics(); }
    engine::RecordingHaptics* Haptics() { return engine::Platform().recordingHaptics(); }
    // Counts since recording began, so take a value beforehand and compare the difference.
    size_t Taps() { return Haptics()->Count(engine::RecordingHaptics::Kind::Preset); }
    // Resource-flow lines of one currency.
    std::vector<const engine::AnalyticsEvent*> Flows(const std::string& currency) {
        // The pointers refer to entries in the analytics' own list, so call this again after new
        // events instead of keeping an old result.
        std::vector<const engine::AnalyticsEvent*> out;
        for (auto& e : Analytics()->events())
            if (e.kind == "resource_flow" && e.name == currency) out.push_back(&e);
        return out;
    }
};
