/*
 * Runs one countdown. ActivateTimer shows the object, starts a linear tween that empties the fill
 * and schedules Shake by name. When the tween completes, it calls the caller's callback and then
 * HideTimer, which callers can also use to stop early. fillTween_ holds the current countdown, so
 * a new start replaces the old one.
 */
#include "game/ads/AdTimerController.h"

#include <cmath>

TY_REGISTER(AdTimerController);

void AdTimerController::Awake() {
    if (auto* a = gameObject()->GetComponent<engine::Animation>()) _animation = engine::Ref<engine::Animation>(a);
    if (engine::Image* fill = _fillImage.Get()) fill->SetFillAmount(1);
}

float AdTimerController::Fill() const {
    const engine::Image* fill = _fillImage.Get();
    return fill ? fill->fillAmount() : 0.0f;
}

void AdTimerController::ActivateTimer(float duration, float warningDuration, float timerStartValue,
                                      Action OnComplete) {
    gameObject()->SetActive(true);
    fillTween_.Kill();
    engine::Image* fill = _fillImage.Get();
    // A start value that is NaN or infinite counts as a full dial. Otherwise the tween runs from
    // this value to 0 over the whole duration: from 0.5 over 30 seconds, the half dial takes all
    // 30 to empty.
    if (!std::isfinite(timerStartValue)) timerStartValue = 1;
    if (fill) fill->SetFillAmount(timerStartValue);
    if (!std::isfinite(duration) || duration < 0) {
        engine::Log::Warning("AdTimerController '{}': bad duration {}; timer not started", gameObject()->name(),
                             duration);
        return;
    }
    engine::Ref<AdTimerController> self(this);
    if (fill) {
        engine::Ref<engine::Image> img(fill);
        fillTween_ = engine::Tween::FillAmount(
                         fill, [img] { return img ? img->fillAmount() : 0.0f; },
                         [img](float v) {
                             if (img) img->SetFillAmount(v);
                         },
                         0.0f, duration)
                         .SetEase(engine::Ease::Linear)
                         .SetLink(this)
                         .OnComplete([self, done = std::move(OnComplete)] {
                             if (done) done();
                             // The controller is looked up again after the callback, which may
                             // have destroyed it. The hide comes last, so a countdown restarted
                             // from inside the callback would be hidden too.
                             if (AdTimerController* c = self.Get()) c->HideTimer();
                         });
    } else {
        // No fill to show: the reward still ends on time.
        fillTween_ = engine::Tween::ToFloat([] { return 0.0f; }, [](float) {}, 1.0f, duration)
                         .SetLink(this)
                         .OnComplete([self, done = std::move(OnComplete)] {
                             if (done) done();
                             if (AdTimerController* c = self.Get()) c->HideTimer();
                         });
    }
    StopShake();
    CancelInvoke(std::string_view(kShake));
    // A negative or non-finite delay becomes 0, so the shake starts at once: an 8 second reward
    // with a 10 second warning arrives here as -2.
    Invoke(std::string_view(kShake), std::isfinite(warningDuration) ? std::max(0.0f, warningDuration) : 0.0f);
}

void AdTimerController::StopShake() {
    if (engine::Animation* a = _animation.Get()) a->Stop();
    // The animation can be stopped mid-swing, so the rotation is put back to level by hand.
    transform()->SetLocalRotation(engine::math::Identity());
}

void AdTimerController::HideTimer() {
    // A hidden countdown keeps neither its fill tween nor its shake.
    fillTween_.Kill();
    CancelInvoke(std::string_view(kShake));
    gameObject()->SetActive(false);
    StopShake();
}

void AdTimerController::Shake() {
    if (engine::Animation* a = _animation.Get()) a->Play();
}
