#pragma once
// The scrolling line from the player's vehicle to the current task's target, or to the place
// the sub-task guidance chose; green when the step advances the task, white when it prepares it.
#include "engine/render/Renderer.h"
#include "game/progression/tasks/TargetTransform.h"

namespace TaskSystem {
struct LevelTaskStatEvent;
}

class TaskLineArrowController : public engine::Component {
public:
    // The line's material; its texture is the arrow strip.
    static constexpr const char* kBaseMap = "_BaseMap";

    bool interruptibleByTutorial = false;
    bool isInManualUse = false;
    bool changingTask = false;
    engine::AssetPath greenArrow;
    engine::AssetPath whiteArrow;

    static void Describe(engine::TypeBuilder<TaskLineArrowController>& t) {
        t.Field("greenArrow", &TaskLineArrowController::greenArrow)
            .Field("whiteArrow", &TaskLineArrowController::whiteArrow);
        t.Method("HideLineArrow", &TaskLineArrowController::HideLineArrow);
        t.Method("ShowLineArrow", &TaskLineArrowController::ShowLineArrow);
        t.Method("HideCustomTransform", &TaskLineArrowController::HideCustomTransform);
        t.Method("RestoreOriginalTask", &TaskLineArrowController::RestoreOriginalTask);
    }

    engine::Transform* TargetTaskTransform() const { return _targetTaskTransform.Get(); }
    bool Showing() const { return _showArrow; }
    float TextureOffset() const { return _textureOffset; }
    engine::LineRenderer* Line() const { return _line.Get(); }

    void Awake() override;
    void LateUpdate() override;

    void HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task);
    void HandleLevelTaskCompleted();
    void ShowCustomTransform(engine::Transform* target, bool isReplaceBlade);
    void HideCustomTransform();
    void RestoreOriginalTask();
    void ChangeArrowColor(bool green);
    void ShowLineArrow();
    void HideLineArrow();
    void TaskVisibility(bool value);

private:
    void Reset();
    engine::Transform* CurrentTaskTarget() const;
    bool CurrentRowHasLine() const;
    engine::Material* LineMaterial() const;

    engine::Ref<engine::Transform> _targetTaskTransform;
    engine::Ref<engine::LineRenderer> _line;
    float _textureOffset = 0;
    bool _showArrow = false;
    bool cardVisible_ = true;
};
