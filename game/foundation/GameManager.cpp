/*
 * Sets a map scene up as it wakes, by fixing the frame rate, caching the Timer found on the same
 * object and reporting the start to analytics, then reports play time on pause changes and ends
 * the running tweens on destruction.
 */
#include "game/foundation/GameManager.h"

#include <fmt/format.h>

#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"

TY_REGISTER(GameManager);

namespace {
// The scaled game time since the start, as the analytics want it.
std::string GameSeconds() { return fmt::format("{}", engine::Time::timeAsDouble()); }
}  // namespace

void GameManager::Awake() {
    engine::Time::SetTargetFrameRate(FPS);
    timer_ = GetComponent<::Timer>();
    if (!timer_) engine::Log::Error("GameManager: no Timer on '{}'", gameObject()->name());
    engine::Tween::SetCapacity(3125, 312);
    auto& analytics = engine::Platform().analytics();
    analytics.Design("Quillo_Initialized:" + GameSeconds());
    analytics.GameplayStarted();
    analytics.Initialize(engine::AnalyticsChannel::Analytics);
}

// The flag is ignored, so pausing and resuming both send an event.
void GameManager::OnApplicationPause(bool paused) {
    (void)paused;
    engine::Platform().analytics().Design("PlaytimeMinutes:" + GameSeconds(), engine::AnalyticsChannel::Analytics);
}

void GameManager::OnDestroy() {
    engine::Tween::KillAll();
    Singleton<GameManager>::OnDestroy();
}
