/*
 * Takes a toast through its stages: shown at full alpha, raised by a tween, then faded out and its
 * canvas disabled. The fading_ flag marks the last stage, and Show reads it to tell a repeat of a
 * text still rising, which it ignores, from one that must start over. Any other call kills the
 * running tweens before it sets the new text.
 */
#include "game/foundation/ui/FloatingUI.h"

#include "engine/tween/Tween.h"

TY_REGISTER(FloatingUI);

namespace {
// CurrentText returns a reference, so the case without a text component needs a string that
// outlives the call.
const std::string kNone;
}

void FloatingUI::Awake() {
    canvas = GetComponent<engine::Canvas>();
    canvasGroup = GetComponent<engine::CanvasGroup>();
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(false);
}

bool FloatingUI::IsShowing() const {
    engine::Canvas* c = canvas.Get();
    return c && c->enabled();
}

const std::string& FloatingUI::CurrentText() const {
    engine::Text* t = context.Get();
    return t ? t->text : kNone;
}

void FloatingUI::Show(const std::string& text, float targetY, float startY) {
    if (text == CurrentText() && IsShowing() && !fading_) return;
    engine::Transform* p = panel.Get();
    if (p) engine::Tween::Kill(p);
    engine::CanvasGroup* group = canvasGroup.Get();
    // A fade still running would take the new text away early.
    if (group) engine::Tween::Kill(group);
    fading_ = false;
    if (engine::Text* t = context.Get()) t->SetText(text);
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (group) group->SetAlpha(1);
    if (!p) return;
    p->rect().anchoredPosition = engine::Vector3(0, startY, p->rect().anchoredPosition.z);
    engine::Ref<FloatingUI> self(this);
    // The rise doubles as the display time: with startY 0 and targetY 150 the panel climbs to 150
    // over `duration` seconds, and only its completion starts the fade.
    engine::Tween::AnchorPosY(p, startY + targetY, duration)
        .SetUpdate(engine::UpdateType::Normal, true)
        .OnComplete([self] {
            FloatingUI* f = self.Get();
            if (!f) return;
            f->fading_ = true;
            auto clear = [self] {
                FloatingUI* ff = self.Get();
                if (!ff) return;
                ff->fading_ = false;
                if (engine::Text* t = ff->context.Get()) t->SetText("");
                if (engine::Canvas* c = ff->canvas.Get()) c->SetEnabled(false);
            };
            engine::CanvasGroup* g = f->canvasGroup.Get();
            // With no canvas group there is nothing to fade, so the toast is cleared at once.
            if (!g) {
                clear();
                return;
            }
            engine::Tween::Fade(
                g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.2f)
                .SetUpdate(engine::UpdateType::Normal, true)
                .OnComplete(clear);
        });
}
