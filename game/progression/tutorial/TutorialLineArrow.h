#pragma once
// The ground line from the player's vehicle to the point of the running tutorial step.
#include "engine/render/Renderer.h"
#include "game/foundation/Singleton.h"

class TutorialLineArrow : public Singleton<TutorialLineArrow> {
public:
    // The line starts at the driven vehicle, wherever it goes.
    bool followPlayer = true;

    static void Describe(engine::TypeBuilder<TutorialLineArrow>& t) {
        t.Field("followPlayer", &TutorialLineArrow::followPlayer);
        t.Method("HideCustomTransform", &TutorialLineArrow::HideCustomTransform);
        t.Method("HideLineArrow", &TutorialLineArrow::HideLineArrow);
        t.Method("ShowLineArrow", &TutorialLineArrow::ShowLineArrow);
    }

    engine::Transform* TargetTaskTransform() const { return _targetTaskTransform.Get(); }
    bool Showing() const { return _showArrow; }

    void Awake() override;
    void LateUpdate() override;

    void ShowCustomTransform(engine::Transform* target);
    void HideCustomTransform();
    void ShowLineArrow();
    void HideLineArrow();

private:
    engine::Ref<engine::Transform> _targetTaskTransform;
    engine::Ref<engine::LineRenderer> _line;
    float _textureOffset = 0;
    bool _showArrow = false;
};
