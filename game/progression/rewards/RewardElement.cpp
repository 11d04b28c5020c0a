#include "game/progression/rewards/RewardElement.h"

#include "engine/tween/Tween.h"

TY_REGISTER(RewardSystem::UI::RewardElement);
TY_REGISTER(RewardSystem::UI::RewardUI);

namespace RewardSystem::UI {

void RewardElement::Show(engine::Vector3 scaleTarget, float time) {
    engine::Transform* t = transform();
    t->SetLocalScale(engine::Vector3(0));
    engine::Tween::Kill(t);
    engine::Tween::Scale(t, scaleTarget, time).SetEase(engine::Ease::OutBack).SetUnscaled(true);
}

void RewardElement::DoVfx() {
    if (engine::ParticleSystem* p = vfx.Get()) p->Play();
}

}  // namespace RewardSystem::UI
