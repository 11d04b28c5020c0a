/*
 * Plays the day-completed screen in and out with tweens and passes its button presses to
 * DayManager. Show resets the parts to their hidden state, enables the canvas and then chains the
 * animations; Hide fades the whole group and disables the canvas at the end. Claiming does not
 * close the screen by itself: DayManager calls Hide once the day really ends, which for the
 * rewarded claim is after the video's award.
 */
#include "game/progression/days/DayCompletedUI.h"

#include "engine/tween/Tween.h"
#include "game/foundation/Extensions.h"
#include "game/progression/days/DayManager.h"

TY_REGISTER(DaySystem::DayCompletedUI);

namespace DaySystem {

namespace {
// The tween holds a Ref rather than the raw pointer, so a group destroyed in mid-fade is skipped
// instead of written to.
engine::Tweener FadeTo(engine::CanvasGroup* g, float to, float duration) {
    engine::Ref<engine::CanvasGroup> ref(g);
    return engine::Tween::Fade(
        g, [ref] { return ref ? ref->alpha() : 0.0f; },
        [ref](float a) {
            if (ref) ref->SetAlpha(a);
        },
        to, duration);
}
// A scale tween still running would overwrite the zero on its next step, so it is killed first.
void Zero(engine::Transform* t) {
    if (!t) return;
    engine::Tween::Kill(t);
    t->SetLocalScale({0, 0, 0});
}
}  // namespace

void DayCompletedUI::Awake() {
    if (auto* c = gameObject()->GetComponent<engine::Canvas>()) {
        canvas = engine::Ref<engine::Canvas>(c);
        c->SetEnabled(false);
    }
    if (auto* g = gameObject()->GetComponent<engine::CanvasGroup>()) canvasGroup = engine::Ref<engine::CanvasGroup>(g);
}

void DayCompletedUI::Show(int day, int money) {
    shown_ = true;
    if (engine::ParticleSystem* p = vfx.Get()) p->Play();
    // Shows the plain payment: day 3 at 100 per day reads 300, the same product DayManager pays
    // for the plain claim.
    if (engine::Text* t = rewardText.Get()) t->SetText(Extensions::FormatNumber(day * money));
    if (engine::CanvasGroup* g = canvasGroup.Get()) {
        // A Hide may still be fading this group; it has to stop before alpha returns to 1.
        engine::Tween::Kill(g);
        g->SetAlpha(1);
    }
    Zero(panel.Get());
    Zero(claimButton.Get());
    Zero(claimButton2x.Get());
    if (engine::CanvasGroup* b = background.Get()) b->SetAlpha(0);
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (engine::CanvasGroup* b = background.Get()) FadeTo(b, 1, 0.3f);
    engine::Ref<engine::Transform> plain(claimButton.Get()), rewarded(claimButton2x.Get());
    // Runs when the panel has finished growing, which puts the panel at 0 to 0.2 s, the rewarded
    // button at 0.2 to 0.4 s and the plain one at 1.2 to 1.4 s.
    auto buttons = [plain, rewarded] {
        if (engine::Transform* r = rewarded.Get())
            engine::Tween::Scale(r, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
        if (engine::Transform* p = plain.Get())
            engine::Tween::Scale(p, 1.0f, 0.2f).SetEase(engine::Ease::OutBack).SetDelay(1.0f);
    };
    if (engine::Transform* p = panel.Get())
        engine::Tween::Scale(p, 1.0f, 0.2f).SetEase(engine::Ease::OutBack).OnComplete(buttons);
    else
        buttons();
}

// Harmless when the screen was never shown, which DayManager relies on because it calls this at
// each claim. shown_ drops at once, while the canvas stays enabled for the 0.3 s fade.
void DayCompletedUI::Hide() {
    if (!shown_) return;
    shown_ = false;
    engine::Ref<engine::Canvas> c(canvas.Get());
    engine::CanvasGroup* g = canvasGroup.Get();
    if (!g) {
        if (c) c->SetEnabled(false);
        return;
    }
    engine::Tween::Kill(g);
    FadeTo(g, 0, 0.3f).OnComplete([c] {
        if (c) c->SetEnabled(false);
    });
}

void DayCompletedUI::Claim(bool reward) {
    if (DayManager* days = DayManager::Instance())
        days->Claim(reward);
    else
        engine::Log::Warning("DayCompletedUI: no day manager; claim ignored");
}

}  // namespace DaySystem
