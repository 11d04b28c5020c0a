#pragma once
// The task arrow over the current level task's target, the register of target markers and the
// task camera that swings to a target for a moment.
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "game/foundation/Singleton.h"
#include "game/progression/tasks/TaskTransform.h"

namespace TaskSystem {

struct LevelTaskStatEvent;

class TaskArrow : public engine::Component {
public:
    bool ShouldShow = false;
    engine::Ref<engine::GameObject> obj;
    engine::Ref<engine::GameObject> _arrow;

    static void Describe(engine::TypeBuilder<TaskArrow>& t) {
        t.Field("obj", &TaskArrow::obj).Field("_arrow", &TaskArrow::_arrow);
    }

    void Awake() override;

    void Show(engine::Transform* target);
    void Hide();
    void ToggleArrow(bool value);
    void TaskVisibility(bool value);
    bool Visible() const;
};

class TaskIndicator : public Singleton<TaskIndicator> {
public:
    // How long the task camera holds a target before the previous camera returns.
    static constexpr float kCameraTime = 1.5f;

    engine::Ref<engine::VirtualCamera> taskCamera;
    std::vector<engine::Ref<TaskTransform>> taskTransforms;
    engine::Ref<TaskCameraTarget> target;
    engine::Ref<TaskArrow> taskArrow;

    static void Describe(engine::TypeBuilder<TaskIndicator>& t) {
        t.Field("taskCamera", &TaskIndicator::taskCamera);
    }

    void Awake() override;
    void Start() override;

    void AddTaskTransform(TaskTransform* marker);
    void RemoveTaskTransform(TaskTransform* marker);
    // The first marker of that kind, else the first NONE marker, else none.
    engine::Transform* FindTargetTransform(TargetTransform kind) const;
    void SetTaskArrow(bool value, TargetTransform kind);
    void ShowTaskTransform(TargetTransform kind);
    void ShowPosition(engine::Vector3 position);

    // Tasks pointing at the ship (its button shows the way) or at nothing get no arrow.
    static bool ArrowFor(TargetTransform kind) {
        return kind != TargetTransform::NONE && kind != TargetTransform::SHIP;
    }

private:
    void TaskChanged(LevelTaskStatEvent* task);
    void NextDay();
};

}  // namespace TaskSystem
