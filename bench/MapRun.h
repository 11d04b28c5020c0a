#pragma once
// A map as the game runs it, for benchmarks: the game's content and types, a scratch data
// folder, the scene loaded and played past its opening card (its pads bought, as on a map
// played in), the loader driven in circles.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Pool.h"
#include "engine/physics/Collider.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "game/Game.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/PopupUI.h"
#include "game/mill/economy/MoneyPoint.h"
#include "game/mill/economy/SellPoint.h"
#include "game/mill/machines/Machine.h"
#include "game/progression/maps/MapManager.h"
#include "game/progression/maps/UnlockController.h"
#include "game/world/items/Resource.h"
#include "game/world/vehicles/VehicleLoader.h"

#ifndef TY_SOURCE_DIR
#define TY_SOURCE_DIR "."
#endif

namespace bench {

inline double PeakMemoryMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The maps the benchmarks run on.
inline const std::vector<std::string>& Maps() {
    static const std::vector<std::string> maps{"Map_1", "Map_2", "Map_3", "Map_4"};
    return maps;
}

// The map manager's row of the map `scene`, or null.
inline MapSystem::MapManager::MapEvent* MapRow(const std::string& scene) {
    auto* maps = MapSystem::MapManager::Instance();
    if (maps)
        for (const auto& m : maps->Maps())
            if (m->Stat && m->Stat->SceneName == scene) return m.get();
    return nullptr;
}

struct MapRun {
    std::filesystem::path data;
    std::string scene;
    engine::Engine engine;
    bool ok = false;
    double clock = 0;

    explicit MapRun(std::string map = "Map_1", bool headless = true) : scene(std::move(map)) {
        data = std::filesystem::temp_directory_path() / ("ty-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::Application::SetPersistentDataPath(data);
        engine::Application::SetContentPath(std::string(TY_SOURCE_DIR) + "/content");
        engine::Resources::SetRoot(std::string(TY_SOURCE_DIR) + "/content");
        engine::Application::SetHeadless(headless);
        engine.time().fixedDeltaTime = 0.02f;
        engine::InstallContentSceneSource(engine);
        std::vector<std::string> build{"Splash", "Demo", "Loader"};
        build.insert(build.end(), Maps().begin(), Maps().end());
        engine.SetBuildList(std::move(build));
        game::Install(engine);
    }
    ~MapRun() {
        game::Uninstall(engine);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    // Loads the map, buys its pads and plays until the day has started.
    bool Load() {
        ok = engine.LoadScene(scene);
        if (!ok) return false;
        engine.Step(1.0f / 60.0f);
        // Above Map_1 the machines stand behind their pads.
        for (auto* pad : engine.FindObjectsOfType<UnlockSystem::UnlockController>(true)) pad->DebugUnlock();
        for (int i = 0; i < 240; ++i) {
            engine.Step(1.0f / 60.0f);
            ClosePopup();
        }
        // Looked up once, so the measured frames are the game's own work.
        loader_ = engine::Ref<VehicleEngine::VehicleLoader>(engine.FindObjectOfType<VehicleEngine::VehicleLoader>());
        sellPoint_ = engine::Ref<SellPoint>(engine.FindObjectOfType<SellPoint>());
        for (const char* name : {"Debarker", "Canting", "Resaw", "SellPoint"})
            stops_.emplace_back(engine::GameObject::Find(name));
        return true;
    }
    // One frame of play, on a 12 s round: the loader takes a load of each kind of wood and the
    // machines' outputs, stops by each machine, sells at the sell point, drives over the money
    // pad, then drives in wide circles. So the whole mill keeps working.
    void Frame(float dt = 1.0f / 60.0f) {
        // The round's phase before this frame: the first frame of a round (the very first too) loads.
        double phase = std::fmod(clock, 12.0);
        clock += dt;
        auto* loader = loader_.Get();
        if (loader && phase < dt) Load(loader);
        if (loader && phase < 8.0 && stops_.size() == 4) {
            engine::GameObject* m = stops_[static_cast<size_t>(phase / 2.0)].Get();
            auto* zone = m ? m->GetComponent<engine::BoxCollider>() : nullptr;
            if (zone) Park(loader, m->transform()->TransformPoint(zone->center) - engine::Vector3(0, 1, 0));
        } else if (loader && phase < 9.0) {
            SellPoint* sp = sellPoint_.Get();
            MoneyPoint* mp = sp ? sp->moneyPoint.Get() : nullptr;
            if (mp && mp->stackPoint)
                Park(loader, mp->stackPoint->position() + engine::Vector3(0.8f, 0, static_cast<float>(phase - 8.5) * 8));
        } else {
            float a = static_cast<float>(clock * 0.4);
            engine::Input::State().SetAxis("Joystick", {std::sin(a), std::cos(a)});
        }
        engine.Step(dt);
        ClosePopup();
    }
    // A tutorial popup stops the player until its close button is pressed: press it, as a
    // player would, or the mill goes idle behind it.
    static void ClosePopup() {
        PopupUI* popup = PopupUI::Instance();
        auto open = popup ? popup->Open() : std::nullopt;
        if (!open) return;
        using P = PopupUI::Panel;
        switch (*open) {
            case P::Gear: popup->HideGearPanel(); break;
            case P::Magnet: popup->HideMagnetPanel(); break;
            case P::Debarker: popup->HideDebarkerPanel(); break;
            case P::Cant: popup->HideCantPanel(); break;
            case P::Resaw: popup->HideResawPanel(); break;
            case P::Planter: popup->HidePlanterPanel(); break;
            case P::House: popup->HideHousePanel(); break;
            case P::Forklift: popup->HideForkliftPanel(); break;
            case P::AutoHarvester: popup->HideAutoHarvesterPanel(); break;
        }
    }
    void Park(VehicleEngine::VehicleLoader* loader, engine::Vector3 at) {
        loader->transform()->SetPosition(at);
        engine::Input::State().ClearAxis("Joystick");
    }
    void Load(VehicleEngine::VehicleLoader* loader) {
        for (const char* kind : {"Log", "Debarked_Log", "Cant"})
            for (int i = 0; i < 3; ++i) {
                engine::GameObject* go = engine::Pool::Spawn(std::string("Prefabs/Item/Common/") + kind,
                                                             loader->transform()->position(), engine::math::Identity());
                auto* piece = go ? go->GetComponent<Resource>() : nullptr;
                if (!piece) continue;
                // As the game's spawners do: a recycled piece keeps its last trip otherwise,
                // and the loader refuses it.
                piece->Release();
                piece->OnReset();
                if (!loader->Collect(piece, false)) engine::Pool::Despawn(go);
            }
        for (auto* m : engine.FindObjectsOfType<MachineSystem::Machine>())
            for (auto& r : std::vector<engine::Ref<Resource>>(m->resources))
                if (r && loader->Collect(r.Get(), false)) ++outputsTaken;
    }
    int Money() const {
        PlayerStats* stats = PlayerStats::Instance();
        return stats ? stats->CurrentMoney() : 0;
    }
    // A full yard: `count` pieces of every kind beside the road, half in stacked piles and
    // half strewn loose. They are not released, so the loader drives past them.
    void FillYard(int count) {
        auto* loader = loader_.Get();
        if (!loader) return;
        const engine::Vector3 origin = loader->transform()->position();
        const char* kinds[] = {"Log", "Debarked_Log", "Cant", "Plank"};
        std::mt19937 rng(11);  // its own, so the game's random draws stay as they were
        auto range = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        for (int i = 0; i < count; ++i) {
            engine::Vector3 at;
            if (i % 2 == 0) {
                const int n = i / 2, pile = n / 50, inPile = n % 50;
                at = origin + engine::Vector3(-14.0f - static_cast<float>(pile % 4) * 4.0f,
                                              0.3f + static_cast<float>(inPile / 10) * 0.6f,
                                              -10.0f + static_cast<float>(pile / 4) * 3.0f + static_cast<float>(inPile % 10) * 0.25f);
            } else {
                at = origin + engine::Vector3(range(10.0f, 30.0f), 0.2f, range(-25.0f, 15.0f));
            }
            engine::GameObject* go = engine::Pool::Spawn(std::string("Prefabs/Item/Common/") + kinds[i % 4], at,
                                                         engine::math::Euler({0, i % 2 ? 37.0f * static_cast<float>(i) : 90.0f, 0}));
            if (auto* piece = go ? go->GetComponent<Resource>() : nullptr) piece->OnReset();
        }
    }

    int outputsTaken = 0;  // machine outputs the loader took: the mill is working

private:
    engine::Ref<VehicleEngine::VehicleLoader> loader_;
    engine::Ref<SellPoint> sellPoint_;
    std::vector<engine::Ref<engine::GameObject>> stops_;
};

}  // namespace bench
