/*
 * Builds a row of stars from a prefab and animates it with scale tweens. Init fills the row with
 * coloured stars at zero scale, so nothing is seen until ShowAnimation pops them up in turn;
 * ActivateStar later recolours one star. Show, Hide and SetStarColor first kill the tweens on the
 * transform they are about to scale, so two of them don't fight over it.
 */
#include "game/mill/machines/upgrades/MachineUpgradeStars.h"

#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"

TY_REGISTER(StarController);
TY_REGISTER(StarContainerController);

void StarController::Awake() {
    if (!_starImage) _starImage = GetComponent<engine::Image>();
}

// The colour changes 0.2 s in, when the image is at its largest; until then Color() still gives
// the old one.
void StarController::SetStarColor(engine::Color color) {
    engine::Image* img = _starImage.Get();
    if (!img) return;
    engine::Transform* t = img->transform();
    engine::Tween::Kill(t);
    // The callback holds a Ref because the image may be destroyed before the pulse gets there.
    engine::Ref<engine::Image> ref(img);
    engine::Tween::Sequence()
        .Append(engine::Tween::Scale(t, 1.1f, 0.2f).SetEase(engine::Ease::InSine))
        .AppendCallback([ref, color] {
            if (engine::Image* i = ref.Get()) i->color = color;
        })
        .Append(engine::Tween::Scale(t, 1.0f, 0.2f).SetEase(engine::Ease::OutSine))
        .SetTarget(t);
}

engine::Color StarController::Color() const {
    const engine::Image* img = _starImage.Get();
    return img ? img->color : engine::Color{};
}

void StarController::Show() {
    engine::Transform* t = transform();
    engine::Tween::Kill(t);
    t->SetLocalScale(engine::Vector3(0, 0, 0));
    engine::Tween::Scale(t, 1.0f, 0.2f).SetEase(engine::Ease::OutBack).SetTarget(t);
}

void StarController::Hide() {
    engine::Transform* t = transform();
    engine::Tween::Kill(t);
    t->SetLocalScale(engine::Vector3(0, 0, 0));
}

// Can be called again, as the old stars are destroyed first. With starCount 5 and activeStarCount
// 2, indexes 0 and 1 get the active colour and 2 to 4 the inactive one.
void StarContainerController::Init(int starCount, int activeStarCount) {
    for (auto& s : _stars)
        if (StarController* star = s.Get()) engine::Destroy(star->gameObject());
    _stars.clear();
    engine::Transform* parent = _container.Get();
    if (!parent) parent = transform();
    for (int i = 0; i < starCount; ++i) {
        engine::GameObject* go = engine::Instantiate(kStarTemplate, parent);
        StarController* star = go ? go->GetComponent<StarController>() : nullptr;
        if (!star) {
            engine::Log::Error("StarContainerController: {} has no StarController", kStarTemplate);
            return;
        }
        if (engine::Image* img = star->_starImage.Get()) img->color = i < activeStarCount ? _activeColor : _inactiveColor;
        star->Hide();
        _stars.emplace_back(star);
    }
}

void StarContainerController::ActivateStar(int level) {
    if (StarController* star = Star(level - 1)) star->SetStarColor(_activeColor);
}

StarController* StarContainerController::Star(int index) const {
    if (index < 0 || index >= static_cast<int>(_stars.size())) return nullptr;
    return _stars[static_cast<size_t>(index)].Get();
}

engine::Routine StarContainerController::ShowAnimation() {
    for (size_t i = 0; i < _stars.size(); ++i) {
        if (i > 0) co_await engine::WaitForSeconds(0.1);
        if (StarController* star = _stars[i].Get()) star->Show();
    }
}

void StarContainerController::Hide() {
    for (auto& s : _stars)
        if (StarController* star = s.Get()) star->Hide();
}
