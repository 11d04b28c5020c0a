#pragma once
// A map-like scene with the foundation singletons, the real content and configuration, and
// small helpers to spawn pieces and step frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Pool.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/world/items/Resource.h"

struct WorldFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60.0f;
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;

    void SetUp() override {
        static int n = 0;
        dir = std::filesystem::temp_directory_path() /
              ("ty-world-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir);
        engine::Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "content");
        ABParameters::ResetToBuiltIn();
        Restart();
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dir);
        ABParameters::ResetToBuiltIn();
    }
    // A fresh engine with the map singletons (and whatever `extra` adds), as after a restart.
    void Restart(std::function<void()> extra = {}) {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine->RegisterScene("World", [extra](engine::Scene&, std::string&) {
            auto* g = engine::GameObject::Create("Managers");
            g->AddComponent<DataManager>();
            g->AddComponent<Timer>();
            g->AddComponent<GameManager>();
            g->AddComponent<PlayerStats>();
            if (extra) extra();
            return true;
        });
        engine->LoadScene("World");
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kDt);
    }
    void Run(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }

    const GameConfig& Config() { return *DataManager::Instance()->Config(); }
    PlayerStats* Stats() { return PlayerStats::Instance(); }

    // A released piece from its pooled template, lying at `pos`.
    Resource* Piece(const std::string& name, engine::Vector3 pos = {0, 0, 0}, bool released = true,
                    const std::string& tier = "Common") {
        engine::GameObject* go =
            engine::Pool::Spawn("Prefabs/Item/" + tier + "/" + name, pos, engine::math::Identity());
        if (!go) return nullptr;
        auto* piece = go->GetComponent<Resource>();
        if (piece) piece->OnReset();  // as the game's spawners do: the pool may hand out a used piece
        if (piece && released) piece->Release();
        return piece;
    }
    // A prefab given inline, instantiated now.
    engine::GameObject* Make(const std::string& path, const std::string& json) {
        engine::Resources::AddPrefab(path, engine::Json::parse(json));
        return engine::Instantiate(std::string_view(path));
    }
};

inline void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
