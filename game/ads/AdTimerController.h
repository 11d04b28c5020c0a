#pragma once
// One HUD countdown of a timed reward: a radial fill that empties over the reward's time and
// shakes in its last seconds.
#include <functional>

#include "engine/anim/Animation.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdType.h"

class AdTimerController : public engine::Component {
public:
    using Action = std::function<void()>;
    static constexpr const char* kShake = "Shake";

    AdType _targetAdType = AdType::AUTO_HARVESTER_AD;
    engine::Ref<engine::Image> _fillImage;

    static void Describe(engine::TypeBuilder<AdTimerController>& t) {
        t.Field("_targetAdType", &AdTimerController::_targetAdType);
        t.Field("_fillImage", &AdTimerController::_fillImage);
        t.Method("Shake", &AdTimerController::Shake);
        t.Method("HideTimer", &AdTimerController::HideTimer);
    }

    AdType TargetAdType() const { return _targetAdType; }

    void Awake() override;

    // `warningDuration` is the delay before the shake (the manager passes duration - warning).
    void ActivateTimer(float duration, float warningDuration, float timerStartValue, Action OnComplete);
    void HideTimer();
    void Shake();

    bool Running() const { return fillTween_.IsActive(); }
    float Fill() const;

private:
    void StopShake();

    engine::Ref<engine::Animation> _animation;
    engine::Tweener fillTween_;
};
