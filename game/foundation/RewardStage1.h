#pragma once
// The level-up intro: a band fades in, a log trunk drops and bounces into place, and two trees
// slide out to its sides. Runs on real time.
#include "engine/ui/Canvas.h"

class RewardStage1 : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> general;
    engine::Ref<engine::CanvasGroup> band;
    engine::Ref<engine::GameObject> effect;
    engine::Ref<engine::Transform> treeLeft;
    engine::Ref<engine::Transform> treeRight;
    engine::Ref<engine::Transform> trunk;

    static void Describe(engine::TypeBuilder<RewardStage1>& t) {
        t.Field("general", &RewardStage1::general);
        t.Field("band", &RewardStage1::band);
        t.Field("effect", &RewardStage1::effect);
        t.Field("treeLeft", &RewardStage1::treeLeft);
        t.Field("treeRight", &RewardStage1::treeRight);
        t.Field("trunk", &RewardStage1::trunk);
        t.Method("StartAnim", &RewardStage1::StartAnim);
        t.Method("Hide", &RewardStage1::Hide);
    }

    void StartAnim();
    void Hide();

private:
    void SlideTree(engine::Transform* tree, engine::Vector2 to);
    void Reset();
};
