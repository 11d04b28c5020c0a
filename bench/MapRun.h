#pragma once
// Map_1 as the game runs it, for benchmarks: the game's content and types, a scratch data
// folder, the scene loaded and played past its opening card, the loader driven in circles.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "game/Game.h"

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

struct MapRun {
    std::filesystem::path data;
    engine::Engine engine;
    bool ok = false;
    double clock = 0;

    explicit MapRun(bool headless = true) {
        data = std::filesystem::temp_directory_path() / ("ty-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::Application::SetPersistentDataPath(data);
        engine::Application::SetContentPath(std::string(TY_SOURCE_DIR) + "/content");
        engine::Resources::SetRoot(std::string(TY_SOURCE_DIR) + "/content");
        engine::Application::SetHeadless(headless);
        engine.time().fixedDeltaTime = 0.02f;
        engine::InstallContentSceneSource(engine);
        engine.SetBuildList({"Splash", "Demo", "Loader", "Map_1"});
        game::Install(engine);
    }
    ~MapRun() {
        game::Uninstall(engine);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    // Loads Map_1 and plays until the day has started.
    bool Load() {
        ok = engine.LoadScene("Map_1");
        for (int i = 0; ok && i < 240; ++i) engine.Step(1.0f / 60.0f);
        return ok;
    }
    // One frame of play: the joystick turns slowly so the loader drives in wide circles.
    void Frame(float dt = 1.0f / 60.0f) {
        clock += dt;
        float a = static_cast<float>(clock * 0.4);
        engine::Input::State().SetAxis("Joystick", {std::sin(a), std::cos(a)});
        engine.Step(dt);
    }
};

}  // namespace bench
