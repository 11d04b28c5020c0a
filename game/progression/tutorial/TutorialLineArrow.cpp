/*
 * Draws a scrolling guidance line from this object to a target transform for as long as one is
 * set. ShowCustomTransform stores the target, LateUpdate then moves the object onto the player's
 * pawn, redraws and scrolls, and HideCustomTransform ends it.
 */
#include "game/progression/tutorial/TutorialLineArrow.h"

#include "engine/core/Time.h"
#include "game/progression/tasks/GuidanceLine.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePawn.h"

TY_REGISTER(TutorialLineArrow);

void TutorialLineArrow::Awake() {
    if (auto* l = gameObject()->GetComponent<engine::LineRenderer>()) _line = engine::Ref<engine::LineRenderer>(l);
    HideLineArrow();
}

// A null target only stops the per-frame updates; HideCustomTransform is the call that also hides
// the line already drawn.
void TutorialLineArrow::ShowCustomTransform(engine::Transform* target) {
    _targetTaskTransform = engine::Ref<engine::Transform>(target);
    _showArrow = target != nullptr;
}

void TutorialLineArrow::HideCustomTransform() {
    _targetTaskTransform.Reset();
    _showArrow = false;
    HideLineArrow();
}

void TutorialLineArrow::ShowLineArrow() { GuidanceLine::Draw(_line.Get(), transform(), _targetTaskTransform.Get()); }

void TutorialLineArrow::HideLineArrow() { GuidanceLine::Hide(_line.Get()); }

void TutorialLineArrow::LateUpdate() {
    if (!_showArrow || !_targetTaskTransform) return;
    // Must precede the redraw, since this object's own transform is the line's start.
    if (followPlayer) {
        PlayerController* player = PlayerController::Instance();
        if (VehiclePawn* pawn = player ? player->Pawn() : nullptr) transform()->SetPosition(pawn->transform()->position());
    }
    ShowLineArrow();
    _textureOffset = GuidanceLine::Scroll(_textureOffset, engine::Time::deltaTime());
    if (engine::LineRenderer* line = _line.Get()) line->SetTextureOffset({_textureOffset, 0});
}
