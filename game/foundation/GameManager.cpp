#include "game/foundation/GameManager.h"

#include "engine/core/FieldCodecs.h"

TY_REGISTER(GameManager);

void GameManager::Awake() {
    engine::Time::SetTargetFrameRate(FPS);
    timer_ = GetComponent<::Timer>();
    if (!timer_) engine::Log::Error("GameManager: no Timer on '{}'", gameObject()->name());
}

void GameManager::OnApplicationPause(bool paused) { (void)paused; }

void GameManager::OnDestroy() { Singleton<GameManager>::OnDestroy(); }
