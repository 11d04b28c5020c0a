/*
 * Gives each test its own engine, data folder and log capture, and lets it swap the platform's
 * delivery and network for controlled ones. SetUp fixes the data and content paths before the
 * engine exists, then loads the map scene. A test next installs Sized or Network if it needs them,
 * adds the manager, and moves time on with Step or Frames. SizedDelivery passes its work to a
 * local delivery and alters just the reported download size. TearDown drops the engine before the
 * folder.
 */
#pragma once
// A small map scene (data, timer, game manager, wallet) in a temp data folder, with helpers for the
// delivery service: in-memory delivered prefabs, a delivery that reports download sizes, and a
// scripted network for the connectivity check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"

// Local content that claims some keys must be downloaded first.
class SizedDelivery final : public engine::AssetDelivery {
public:
    // Does the real work. Operations and instances are created here, so releases must come back
    // here as well.
    engine::LocalAssetDelivery local;
    // Bytes by address, matched on the exact string that is asked for; an address without an entry
    // keeps the local size.
    std::map<std::string, long long> sizes;

    std::shared_ptr<engine::AsyncOperation> Initialize() override { return local.Initialize(); }
    bool IsInitialized() const override { return local.IsInitialized(); }
    std::shared_ptr<engine::DownloadSizeOperation> GetDownloadSize(std::string_view address) override {
        auto op = local.GetDownloadSize(address);
        // Only the number in the local operation is replaced. An entry of 3 * 1048576 reports
        // 3145728 bytes, while the content still loads from local data.
        if (auto it = sizes.find(std::string(address)); it != sizes.end()) op->size = it->second;
        return op;
    }
    std::shared_ptr<engine::AssetOperation> LoadAsset(std::string_view a) override {
        return local.LoadAsset(a);
    }
    std::shared_ptr<engine::AssetOperation> LoadAsset(const engine::AssetReference& r) override {
        return local.LoadAsset(r);
    }
    std::shared_ptr<engine::AssetOperation> Instantiate(std::string_view a, engine::Transform* p) override {
        return local.Instantiate(a, p);
    }
    std::shared_ptr<engine::AssetOperation> Instantiate(const engine::AssetReference& r,
                                                        engine::Transform* p) override {
        return local.Instantiate(r, p);
    }
    void Release(const std::shared_ptr<engine::AssetOperation>& op) override { local.Release(op); }
    bool ReleaseInstance(engine::GameObject* go) override { return local.ReleaseInstance(go); }
    // The inner delivery is hidden behind this one, so without forwarding the time its pending
    // operations would not advance.
    void Tick(float dt) override { local.Tick(dt); }
};

struct AddressableFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60;
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;
    engine::LogCapture logs;

    void SetUp() override {
        static int n = 0;
        // The process id separates parallel runs and the counter separates tests in one run:
        // process 812 would use ty-content-812-0, then ty-content-812-1.
        dir = std::filesystem::temp_directory_path() /
              ("ty-content-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        // Process ids are reused, so a folder left by an aborted run could otherwise supply old
        // data.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir);
        engine::Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "content");
        engine = std::make_unique<engine::Engine>();
        engine->RegisterScene("Map", [](engine::Scene&, std::string&) {
            auto* g = engine::GameObject::Create("Managers");
            g->AddComponent<DataManager>();
            g->AddComponent<Timer>();
            g->AddComponent<GameManager>();
            g->AddComponent<PlayerStats>();
            return true;
        });
        ASSERT_TRUE(engine->LoadScene("Map"));
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& line : logs.Lines()) std::cerr << "  log: " << line.text << "\n";
        // The engine goes first, while the folder its components may use still exists and the log
        // capture is still listening.
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    void Step(float seconds) {
        // Rounds to whole frames and runs at least one: 0.4 s is 24 frames, and 0.001 s still
        // gives 1.
        const int frames = std::max(1, static_cast<int>(std::lround(seconds / kDt)));
        for (int i = 0; i < frames; ++i) engine->Step(kDt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kDt);
    }

    engine::LocalAssetDelivery* Local() { return engine::Platform().localAssets(); }
    // Replaces the delivery: call before the manager wakes.
    SizedDelivery* Sized() {
        auto d = std::make_unique<SizedDelivery>();
        // The pointer is taken before ownership moves to the platform; it is valid only until the
        // delivery is replaced.
        SizedDelivery* raw = d.get();
        engine::Platform().SetAssets(std::move(d));
        return raw;
    }
    // A reachable check page answered by a script.
    engine::ScriptedTransport* Network() {
        auto t = std::make_unique<engine::ScriptedTransport>();
        engine::ScriptedTransport* raw = t.get();
        engine::Platform().SetHttpTransport(std::move(t));
        engine::Platform().connectivity().SetAddress("https://check.timberyard.test/");
        return raw;
    }
    // The manager wakes with whatever delivery and network are installed, so call Sized and
    // Network before this.
    AddressableManager* AddManager() {
        return engine::GameObject::Create("Addressables")->AddComponent<AddressableManager>();
    }
    // A delivered object template at "Assets/Tests/Delivered/<name>.prefab".
    static std::string Delivered(const std::string& name) {
        // The template is stored without the "Assets/" prefix and ".prefab" suffix that the
        // returned address carries: "Crate" is stored as Tests/Delivered/Crate.
        engine::Resources::AddPrefab("Tests/Delivered/" + name, {{"name", name}});
        return "Assets/Tests/Delivered/" + name + ".prefab";
    }
};
