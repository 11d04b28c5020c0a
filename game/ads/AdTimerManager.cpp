/*
 * Routes each timed reward to the countdown listed for its ad type, and hides the countdowns'
 * container while the harvester is driven. A type with no countdown is logged on start and ignored
 * on hide.
 */
#include "game/ads/AdTimerManager.h"

#include "game/foundation/ui/GameplayLinks.h"

TY_REGISTER(AdTimerManager);

void AdTimerManager::Awake() {
    GameplayLinks::Get().OnVehicleChanged.Subscribe(this, [this](VehicleKind kind, float) {
        if (engine::GameObject* c = _container.Get()) c->SetActive(kind != VehicleKind::Harvester);
    });
}

void AdTimerManager::OnDestroy() {
    // The subscription is owned by this object and goes with it.
    Singleton<AdTimerManager>::OnDestroy();
}

AdTimerController* AdTimerManager::GetTimer(AdType adType) const {
    // Linear search that skips empty references. If two countdowns share a type, the earlier one
    // in the list wins.
    for (const auto& ref : _timers)
        if (AdTimerController* t = ref.Get(); t && t->TargetAdType() == adType) return t;
    return nullptr;
}

void AdTimerManager::ActivateTimer(AdType adType, float duration, float timerStartValue, float warningDuration,
                                   Action OnComplete) {
    AdTimerController* timer = GetTimer(adType);
    if (!timer) {
        engine::Log::Warning("AdTimerManager: no countdown for {}", engine::EnumName(adType));
        return;
    }
    // The countdown takes the delay before its shake, not the warning length: 60 seconds with a 10
    // second warning shakes after 50.
    timer->ActivateTimer(duration, duration - warningDuration, timerStartValue, std::move(OnComplete));
}

void AdTimerManager::HideTimer(AdType adType) {
    if (AdTimerController* timer = GetTimer(adType)) timer->HideTimer();
}
