/*
 * Gives each test its own save folder and an engine whose Map scene puts the manager components on
 * one object. SetUp points the persistent data path at that folder before Restart builds the
 * engine, so what one engine saves can be read by the next. Data, Stats and Analytics look their
 * object up on each call, because a pointer kept across Restart would belong to a destroyed
 * engine.
 */
#pragma once
// A map-like scene with the foundation singletons, a temp data folder and the real content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"

struct FoundationFixture : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        // Process id plus counter keep folders apart, as in ty-found-4321-0 and ty-found-4321-1;
        // remove_all clears leftovers of an earlier process with the same id.
        static int n = 0;
        dir = std::filesystem::temp_directory_path() / ("ty-found-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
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
    // A fresh engine with the map singletons, as after an application restart.
    void Restart() {
        // Reset first: assigning from make_unique alone would construct the new engine while the
        // old one is still alive.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine->RegisterScene("Map", [](engine::Scene&, std::string&) {
            auto* g = engine::GameObject::Create("Managers");
            g->AddComponent<PlayerStats>();  // added first: must still wake after DataManager
            g->AddComponent<Timer>();
            g->AddComponent<GameManager>();
            g->AddComponent<DataManager>();
            return true;
        });
        engine->LoadScene("Map");
    }
    DataManager* Data() { return Singleton<DataManager>::Instance(); }
    PlayerStats* Stats() { return Singleton<PlayerStats>::Instance(); }
    engine::LocalAnalytics* Analytics() { return engine::Platform().localAnalytics(); }
};
