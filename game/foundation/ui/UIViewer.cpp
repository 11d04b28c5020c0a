/*
 * Turns lists of UIElement into running tweens around one canvas. ShowView enables the canvas
 * before it plays showElements, while HideView plays hideElements and disables the canvas at the
 * end. Both go through SetAnimations, which hands every step to Play without waiting for the one
 * before. isShow flips as soon as either call starts, not when its animation ends.
 */
#include "game/foundation/ui/UIViewer.h"

#include "engine/tween/Tween.h"
#include "game/foundation/Vibration.h"

TY_REGISTER(UIViewer);

namespace {

// Applies the settings common to every tween; only a flagged step carries the callback.
template <typename Tw>
Tw Configure(Tw tween, const UIElement& e, const UIViewer::Action& callback) {
    tween.SetEase(e.Ease).SetDelay(e.Delay).SetUpdate(e.UpdateType, e.UnscaledTime);
    if (e.IsCallback && callback) tween.OnComplete(callback);
    return tween;
}

}  // namespace

void UIViewer::Awake() {
    canvas_ = GetComponent<engine::Canvas>();
    SetCanvas(false);
}

void UIViewer::SetCanvas(bool on) {
    if (engine::Canvas* c = canvas_.Get()) c->SetEnabled(on);
}

bool UIViewer::ShowView() { return ShowView(nullptr); }

bool UIViewer::ShowView(Action callback) {
    if (isShow) return false;
    isShow = true;
    SetCanvas(true);
    Vibration::Instance()->Haptic(engine::HapticPreset::LightImpact, this);
    SetAnimations(showElements, std::move(callback));
    return true;
}

void UIViewer::HideView() { HideView(nullptr); }

void UIViewer::HideView(Action callback) {
    isShow = false;
    // With no steps there is no tween to report an end, so the canvas and the callback are handled
    // here.
    if (hideElements.empty()) {
        SetCanvas(false);
        if (callback) callback();
        return;
    }
    engine::Ref<UIViewer> self(this);
    // The end is reported by flagged steps, so a hide list with content needs one of them, and
    // exactly one if the callback must run once.
    SetAnimations(hideElements, [self, callback] {
        // The canvas is off before the callback runs, and the callback runs even if the viewer is
        // gone.
        if (UIViewer* v = self.Get()) v->SetCanvas(false);
        if (callback) callback();
    });
}

void UIViewer::SetAnimations(const std::vector<UIElement>& elements, Action callback) {
    // A copy: a callback run inside this loop may change the lists.
    const std::vector<UIElement> list = elements;
    for (const UIElement& e : list) Play(e, callback);
}

void UIViewer::Play(const UIElement& e, const Action& callback) {
    engine::Transform* t = e.Transform.Get();
    if (!t) return;
    t->gameObject()->SetActive(true);
    switch (e.Type) {
        case UITransitionType::None:
            if (e.IsCallback && callback) callback();
            break;
        case UITransitionType::Position:
            // The three transform cases kill the tweens on the transform first, so of several such
            // steps for one object in a list only the last keeps running.
            engine::Tween::Kill(t);
            t->rect().anchoredPosition =
                engine::Vector3(e.StartVector.x, e.StartVector.y, t->rect().anchoredPosition.z);
            Configure(engine::Tween::AnchorPos(t, e.TargetVector, e.Duration), e, callback);
            break;
        case UITransitionType::Rotation:
            engine::Tween::Kill(t);
            t->SetEulerAngles(e.StartVector);
            Configure(engine::Tween::Rotate(t, e.TargetVector, e.Duration), e, callback);
            break;
        case UITransitionType::Scale:
            engine::Tween::Kill(t);
            t->SetLocalScale(e.StartVector);
            Configure(engine::Tween::Scale(t, e.TargetVector, e.Duration), e, callback);
            break;
        case UITransitionType::Value: {
            auto* group = t->gameObject()->GetComponent<engine::CanvasGroup>();
            if (!group) {
                // Broken content: report it and don't leave the screen waiting for this end.
                engine::Log::Error("UIViewer '{}': '{}' fades but has no CanvasGroup", gameObject()->name(),
                                   t->gameObject()->name());
                if (e.IsCallback && callback) callback();
                break;
            }
            // The fade is tied to the group, so it can run beside a move or a scale of the same
            // object.
            engine::Tween::Kill(group);
            group->SetAlpha(e.StartValue);
            Configure(engine::Tween::Fade(
                          group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); },
                          e.TargetValue, e.Duration),
                      e, callback);
            break;
        }
        default:
            break;
    }
}
