#pragma once
// Loader scene: checks connectivity, waits (at most a few seconds) for the remote values,
// copies them into ABParameters, then loads the last map played with a progress bar.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Selectable.h"

class Loader : public engine::Component {
public:
    engine::Event<> OnConnectionError;
    engine::Event<> OnConnectionSuccess;
    std::string defaultSceneName = "Map_1";
    engine::Ref<engine::Slider> loadingBar;
    float totalSceneProcess = 0;
    std::vector<std::shared_ptr<engine::AsyncOperation>> scenes;
    // Past this, the map loads with the built-in values rather than wait on.
    float remoteConfigTimeout = 5.0f;

    static void Describe(engine::TypeBuilder<Loader>& t) {
        t.Field("defaultSceneName", &Loader::defaultSceneName);
        t.Field("loadingBar", &Loader::loadingBar);
        t.Field("remoteConfigTimeout", &Loader::remoteConfigTimeout);
        t.Method("LoadScene", &Loader::LoadScene);
    }

    void Awake() override;
    void Start() override;
    void LoadScene();

    engine::Routine CheckInternetConnection();
    engine::Routine GetSceneLoadProcess();
    // The map scene to load: "SceneName" when it names a map of the configuration, else the default.
    std::string ChooseScene() const;
    // Percent, rounded half to even (12.5 -> 12, 37.5 -> 38).
    static int BarValue(float percent);

private:
    void OnRemoteReady();
    void ScheduleLoad(float delay);
    bool loadScheduled_ = false;
    bool loaded_ = false;
};
