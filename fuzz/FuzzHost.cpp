/*
 * Host() builds one engine on its first call and returns that same engine from then on. Frames()
 * reaches it through Host(), so either function can trigger the boot. Paths, headless mode and the
 * resource root are set before the engine exists; the scene source, build list and game hooks
 * follow before a scene is loaded. What one input changes in the engine is still there for the
 * next.
 */
#include "fuzz/FuzzHost.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "game/Game.h"

#ifndef TY_SOURCE_DIR
#define TY_SOURCE_DIR "."
#endif

namespace fuzz {
namespace fs = std::filesystem;

namespace {
std::unique_ptr<engine::Engine> MakeHost() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    fs::path content = fs::path(TY_SOURCE_DIR) / "content";
    std::string tmpl = (fs::temp_directory_path() / "timberyard-fuzz-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs this writable string. It returns
    // null on failure, and the shared temp folder is used instead.
    const char* data = mkdtemp(tmpl.data());
    engine::Application::SetPersistentDataPath(data ? fs::path(data) : fs::temp_directory_path());
    engine::Application::SetContentPath(content);
    engine::Application::SetHeadless(true);
    engine::Resources::SetRoot(content);
    auto eng = std::make_unique<engine::Engine>();
    eng->time().fixedDeltaTime = 0.02f;
    engine::InstallContentSceneSource(*eng);
    std::string error;
    auto build = engine::Resources::LoadJson("scenes/build", &error);
    std::vector<std::string> names;
    if (build && build->is_object() && (*build)["scenes"].is_array())
        for (auto& n : (*build)["scenes"])
            if (n.is_string()) names.push_back(n.get<std::string>());
    eng->SetBuildList(names);
    game::Install(*eng);
    if (eng->LoadScene("Map_1"))
        for (int i = 0; i < 30; ++i) eng->Step(1.0f / 30.0f);
    return eng;
}
}  // namespace

engine::Engine& Host() {
    // Kept for the whole process: the fuzzer never returns from its loop.
    static engine::Engine& e = *MakeHost().release();
    return e;
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) Host().Step(1.0f / 30.0f);
}

}  // namespace fuzz
