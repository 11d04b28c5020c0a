#pragma once
// One reward card of the level-up screen, and the screen's end of its chest stage.
//
// For now what the reward reveal stages call: the card's pop-in and its effect, and the
// screen's hand-over once the chest has closed; the screen's reward list comes with the
// level-up rewards themselves.
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

namespace RewardSystem::UI {

class RewardElement : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> vfx;

    static void Describe(engine::TypeBuilder<RewardElement>& t) { t.Field("vfx", &RewardElement::vfx); }

    // From nothing to `scaleTarget` with an overshoot, on real time.
    void Show(engine::Vector3 scaleTarget, float time);
    void DoVfx();
};

class RewardUI : public engine::Component {
public:
    // Raised when the chest stage has closed and the screen moves on to its reward list.
    engine::Event<> OnStage2Ended;

    static void Describe(engine::TypeBuilder<RewardUI>& t) { t.Method("Stage2End", &RewardUI::Stage2End); }

    void Stage2End() { OnStage2Ended.Raise(); }
};

}  // namespace RewardSystem::UI
