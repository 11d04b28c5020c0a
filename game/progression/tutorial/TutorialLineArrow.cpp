#include "game/progression/tutorial/TutorialLineArrow.h"

#include "engine/core/Time.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePawn.h"

TY_REGISTER(TutorialLineArrow);

void TutorialLineArrow::Awake() {
    if (auto* l = gameObject()->GetComponent<engine::LineRenderer>()) _line = engine::Ref<engine::LineRenderer>(l);
    HideLineArrow();
}

void TutorialLineArrow::ShowCustomTransform(engine::Transform* target) {
    _targetTaskTransform = engine::Ref<engine::Transform>(target);
    _showArrow = target != nullptr;
}

void TutorialLineArrow::HideCustomTransform() {
    _targetTaskTransform.Reset();
    _showArrow = false;
    HideLineArrow();
}

void TutorialLineArrow::ShowLineArrow() {
    engine::LineRenderer* line = _line.Get();
    if (!line) return;
    line->SetEnabled(true);
    line->SetPositionCount(2);
    if (engine::Transform* target = _targetTaskTransform.Get()) {
        line->SetPosition(0, transform()->position());
        line->SetPosition(1, target->position() + engine::Vector3(0, 0.1f, 0));
    }
}

void TutorialLineArrow::HideLineArrow() {
    engine::LineRenderer* line = _line.Get();
    if (!line) return;
    line->SetPositionCount(0);
    line->SetEnabled(false);
}

void TutorialLineArrow::LateUpdate() {
    if (!_showArrow || !_targetTaskTransform) return;
    if (followPlayer) {
        PlayerController* player = PlayerController::Instance();
        if (VehiclePawn* pawn = player ? player->Pawn() : nullptr) transform()->SetPosition(pawn->transform()->position());
    }
    ShowLineArrow();
    _textureOffset += 3.0f * engine::Time::deltaTime();
    if (engine::LineRenderer* line = _line.Get()) line->SetTextureOffset({_textureOffset, 0});
}
