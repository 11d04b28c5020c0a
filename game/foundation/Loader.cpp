/*
 * Runs the start-up scene, where a connectivity check leads to one scheduled scene load whether it
 * succeeds or fails. On success, the remote values and a timeout race to schedule it; on failure,
 * it follows after half a second. The loadScheduled_ flag lets the first of these win, and a
 * second routine then feeds the progress bar while the scene loads.
 */
#include "game/foundation/Loader.h"

#include <cmath>

#include "engine/platform/Platform.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerPrefs.h"

TY_REGISTER(Loader);

void Loader::Awake() { StartRoutine(CheckInternetConnection()); }

void Loader::Start() { engine::Time::SetTargetFrameRate(15); }

engine::Routine Loader::CheckInternetConnection() {
    auto request = engine::Platform().connectivity().Check();
    while (!request->isDone()) {
        engine::Log::Debug("{}", request->downloadProgress());
        co_await engine::NextFrame{};
    }
    switch (request->result()) {
        case engine::WebResult::Success: {
            OnConnectionSuccess.Raise();
            auto& remote = engine::Platform().remoteConfig();
            remote.WhenInitialized(this, [this] { OnRemoteReady(); });
            // If WhenInitialized runs its callback at once, the load is already scheduled and no
            // timeout is needed.
            if (!loadScheduled_) {
                // Bounded wait: a remote service that never answers doesn't hold the player up.
                Invoke("remote-timeout", [this] {
                    if (loadScheduled_) return;
                    engine::Log::Warning("Loader: no remote values after {} s; starting with the built-in ones",
                                         remoteConfigTimeout);
                    ScheduleLoad(0);
                }, remoteConfigTimeout);
            }
            break;
        }
        case engine::WebResult::ConnectionError:
        case engine::WebResult::ProtocolError:
        case engine::WebResult::DataProcessingError:
            OnConnectionError.Raise();
            ScheduleLoad(0.5f);
            break;
        default:
            ScheduleLoad(0.5f);
            break;
    }
}

void Loader::OnRemoteReady() {
    // Values that come after the timeout are dropped, so ABParameters isn't changed here once the
    // load has been scheduled.
    if (loadScheduled_) return;
    ABParameters::CopyFromRemote();
    ScheduleLoad(0.5f);
}

void Loader::ScheduleLoad(float delay) {
    if (loadScheduled_) return;
    loadScheduled_ = true;
    CancelInvoke("remote-timeout");
    // A zero delay loads within this call; otherwise the load is invoked by the name registered in
    // Describe.
    if (delay <= 0) LoadScene();
    else Invoke("LoadScene", delay);
}

// A configuration that fails to load leaves isMap false, so a saved name other than the default
// falls back to it; so do fake maps and scenes with no build index.
std::string Loader::ChooseScene() const {
    std::string name = PlayerPrefs::GetString("SceneName", defaultSceneName);
    if (name == defaultSceneName) return name;
    std::string error;
    auto config = GameConfig::Load(&error);
    bool isMap = false;
    if (config)
        for (auto& m : config->MapStats)
            if (m && !m->IsFake && m->SceneName == name) isMap = true;
    if (!isMap || engine::Engine::Current().BuildIndexOf(name) < 0) {
        engine::Log::Warning("Loader: \"SceneName\" is '{}', which is no map of this game; loading '{}'", name,
                             defaultSceneName);
        return defaultSceneName;
    }
    return name;
}

void Loader::LoadScene() {
    // Kept apart from loadScheduled_ because LoadScene is public and can be called directly.
    if (loaded_) return;
    loaded_ = true;
    auto op = engine::Engine::Current().LoadSceneAsync(ChooseScene());
    if (!op) return;
    scenes.push_back(op);
    StartRoutine(GetSceneLoadProcess());
}

int Loader::BarValue(float percent) { return static_cast<int>(std::nearbyint(percent)); }

engine::Routine Loader::GetSceneLoadProcess() {
    for (size_t i = 0; i < scenes.size(); ++i) {
        while (!scenes[i]->isDone()) {
            float sum = 0;
            for (auto& s : scenes) sum += s->progress();
            // The mean over all operations, as a percentage: progress of 0.5 and 1.0 gives 75.
            totalSceneProcess = sum / static_cast<float>(scenes.size()) * 100.0f;
            if (loadingBar) loadingBar->SetValue(static_cast<float>(BarValue(totalSceneProcess)));
            co_await engine::NextFrame{};
        }
    }
}
