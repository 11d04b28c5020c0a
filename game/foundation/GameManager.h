#pragma once
// One per map scene: the frame rate, the shared Timer, start-up and play-time analytics.
#include <string>

#include "game/foundation/Singleton.h"
#include "game/foundation/Timer.h"

class GameManager : public Singleton<GameManager> {
public:
    int FPS = 60;
    // The text form of saved date-times (the ship's departure), e.g. 2024-03-05T14:07:09.
    const std::string DateTimeStringFormat = "yyyy-MM-dd\\THH:mm:ss";

    static void Describe(engine::TypeBuilder<GameManager>& t) { t.Field("FPS", &GameManager::FPS); }

    ::Timer* Timer() const { return timer_.Get(); }

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    engine::Ref<::Timer> timer_;
};
