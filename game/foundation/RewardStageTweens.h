#pragma once
// Small helpers shared by the reward reveal stages: real-time fades and rect placement.
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"

namespace rewardstage {

inline engine::Tweener Fade(engine::CanvasGroup* group, float to, float duration) {
    return engine::Tween::Fade(
               group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, to,
               duration)
        .SetUnscaled(true);
}

inline void SetAnchored(engine::Transform* t, engine::Vector2 p) {
    t->rect().anchoredPosition = engine::Vector3(p, 0);
}

inline void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
inline void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

}  // namespace rewardstage
