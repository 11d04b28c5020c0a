#pragma once
// The HUD countdowns of timed rewards, one per placement; all hidden while the harvester drives.
#include <functional>
#include <vector>

#include "game/ads/AdTimerController.h"
#include "game/foundation/Singleton.h"

class AdTimerManager : public Singleton<AdTimerManager> {
public:
    using Action = std::function<void()>;
    static constexpr float kWarningDuration = 10.0f;

    engine::Ref<engine::GameObject> _container;
    std::vector<engine::Ref<AdTimerController>> _timers;

    static void Describe(engine::TypeBuilder<AdTimerManager>& t) {
        t.Field("_container", &AdTimerManager::_container);
        t.Field("_timers", &AdTimerManager::_timers);
    }

    void Awake() override;

    void ActivateTimer(AdType adType, float duration, float timerStartValue, float warningDuration,
                       Action OnComplete);
    void HideTimer(AdType adType);
    // The first countdown of that type, or null.
    AdTimerController* GetTimer(AdType adType) const;

protected:
    void OnDestroy() override;
};
