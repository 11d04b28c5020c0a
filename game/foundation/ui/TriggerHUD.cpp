/*
 * Pops a bar in and out and sets its fill. SetCooldown may be called again and again: it calls
 * Show, which returns early while isShow is set, so the pop-in plays once until Hide resets the
 * flag.
 */
#include "game/foundation/ui/TriggerHUD.h"

#include <cmath>

#include "engine/tween/Tween.h"

TY_REGISTER(TriggerHUD);

void TriggerHUD::Awake() { canvas_ = GetComponent<engine::Canvas>(); }

void TriggerHUD::Show() {
    if (isShow) return;
    isShow = true;
    if (engine::Canvas* c = canvas_.Get()) c->SetEnabled(true);
    engine::Transform* bar = barView.Get();
    if (!bar) return;
    engine::Tween::Kill(bar);
    bar->SetLocalScale(engine::Vector3(0));
    engine::Tween::Scale(bar, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
}

void TriggerHUD::Hide() {
    if (!isShow) return;
    isShow = false;
    engine::Transform* bar = barView.Get();
    // Copied into the tween's end, so the canvas can be switched off without touching this object.
    engine::Ref<engine::Canvas> canvas = canvas_;
    if (!bar) {
        if (engine::Canvas* c = canvas.Get()) c->SetEnabled(false);
        return;
    }
    engine::Tween::Kill(bar);
    bar->SetLocalScale(engine::Vector3(1));
    engine::Tween::Scale(bar, 0.0f, 0.2f).OnComplete([canvas] {
        if (engine::Canvas* c = canvas.Get()) c->SetEnabled(false);
    });
}

void TriggerHUD::SetCooldown(float value, float maxValue) {
    Show();
    engine::Image* image = fill.Get();
    if (!image) return;
    // Written as a negation so a NaN maximum is turned away too; 1.5 of 3 passes and fills half.
    if (!(maxValue > 0) || !std::isfinite(value)) {
        if (!warnedMax_) {
            warnedMax_ = true;
            engine::Log::Warning(
                "TriggerHUD '{}': cooldown {} of {} can't be shown; the fill is left as it is",
                gameObject()->name(), value, maxValue);
        }
        return;
    }
    image->SetFillAmount(value / maxValue);
}
