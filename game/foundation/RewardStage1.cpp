/*
 * Plays the intro as overlapping tweens told apart by their delays, with no timer or state of its
 * own. StartAnim first kills old tweens and puts each part at its start pose, so it can run again
 * at any moment. Hide fades the whole group, then Reset returns the parts to their hidden poses;
 * the group's alpha stays at 0 until the next StartAnim.
 */
#include "game/foundation/RewardStage1.h"

#include "engine/tween/Tween.h"
#include "game/foundation/RewardStageTweens.h"

TY_REGISTER(RewardStage1);

using namespace rewardstage;

void RewardStage1::StartAnim() {
    if (engine::CanvasGroup* g = general.Get()) {
        engine::Tween::Kill(g);  // a closing still fading must not hide the new run
        g->SetAlpha(1);
    }
    SetActive(effect.Get(), false);
    if (engine::CanvasGroup* b = band.Get()) {
        engine::Tween::Kill(b);
        b->SetAlpha(0);
        Fade(b, 1, 0.3f);
    }
    if (engine::Transform* t = trunk.Get()) {
        engine::Tween::Kill(t);
        SetAnchored(t, {0, 1500});
        // The callback holds a reference rather than a raw pointer, as the effect may be destroyed
        // before the trunk lands at 0.15 + 0.95 = 1.1 seconds.
        engine::Ref<engine::GameObject> fx(effect.Get());
        engine::Tween::AnchorPos(t, engine::Vector2(0, 0), 0.95f)
            .SetDelay(0.15f)
            .SetEase(engine::Ease::OutBounce)
            .SetUnscaled(true)
            .OnComplete([fx] { SetActive(fx.Get(), true); });
    }
    SlideTree(treeLeft.Get(), {330, -40});
    SlideTree(treeRight.Get(), {-330, -40});
}

void RewardStage1::SlideTree(engine::Transform* tree, engine::Vector2 to) {
    if (!tree) return;
    engine::Tween::Kill(tree);
    SetAnchored(tree, {0, 0});
    tree->SetLocalScale(engine::Vector3(0));
    engine::Tween::AnchorPos(tree, to, 0.8f).SetDelay(1.0f).SetEase(engine::Ease::OutBack).SetUnscaled(true);
    engine::Tween::Scale(tree, 1.0f, 0.4f).SetDelay(0.9f).SetEase(engine::Ease::OutBack).SetUnscaled(true);
}

void RewardStage1::Hide() {
    engine::CanvasGroup* g = general.Get();
    if (!g) {
        // With no group to fade there is no completion to wait for, so the reset happens at once.
        Reset();
        return;
    }
    engine::Ref<RewardStage1> self(this);
    Fade(g, 0, 0.25f).OnComplete([self] {
        if (RewardStage1* s = self.Get()) s->Reset();
    });
}

void RewardStage1::Reset() {
    SetActive(effect.Get(), false);
    if (engine::CanvasGroup* b = band.Get()) {
        engine::Tween::Kill(b);
        b->SetAlpha(0);
    }
    for (engine::Transform* tree : {treeLeft.Get(), treeRight.Get()}) {
        if (!tree) continue;
        engine::Tween::Kill(tree);
        SetAnchored(tree, {0, 0});
        tree->SetLocalScale(engine::Vector3(0));
    }
    if (engine::Transform* t = trunk.Get()) {
        engine::Tween::Kill(t);
        SetAnchored(t, {0, 1500});
    }
}
