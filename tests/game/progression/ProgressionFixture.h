#pragma once
// Map_1 with its progression root, in a temp data folder, stepped at 60 frames a second.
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
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/TaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"

struct ProgressionFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60;
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        static int n = 0;
        dir = std::filesystem::temp_directory_path() /
              ("ty-prog-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir);
        engine::Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "content");
        Restart();
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    void Restart(const std::function<void()>& beforeLoad = {}) {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine::Random::Seed(7);
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        if (beforeLoad) beforeLoad();
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Step(kDt);
    }
    void Step(float seconds) {
        int frames = std::max(1, static_cast<int>(std::lround(seconds / kDt)));
        for (int i = 0; i < frames; ++i) engine->Step(kDt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kDt);
    }
    // The connectivity check answers `result`.
    void Online(engine::WebResult result = engine::WebResult::Success, int polls = 1) {
        auto t = std::make_unique<engine::ScriptedTransport>();
        t->SetFallback({result, result == engine::WebResult::Success ? 200 : 0, "", ""});
        (void)polls;
        engine::Platform().connectivity().SetAddress("http://127.0.0.1:9/check");
        engine::Platform().SetHttpTransport(std::move(t));
    }
    void CloseStartOverlay() {
        if (HUD* hud = HUD::Instance()) hud->HideJoystickPanel();
    }

    TaskSystem::TaskManager* Tasks() { return TaskSystem::TaskManager::Instance(); }
    TaskSystem::LevelTaskManager* Levels() { return TaskSystem::LevelTaskManager::Instance(); }
    TutorialManager* Tutorial() { return TutorialManager::Instance(); }
    DaySystem::DayManager* Days() { return DaySystem::DayManager::Instance(); }
    Monetization::AdManager* Ads() { return Monetization::AdManager::Instance(); }
    GameConfig* Config() { return DataManager::Instance()->Config(); }
};
