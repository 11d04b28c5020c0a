#pragma once
// Named places the guidance can point at. A marker registers itself with the scene's task
// indicator while it lives; the camera target is the point the task camera follows.
#include "engine/core/Engine.h"
#include "game/progression/tasks/TargetTransform.h"

namespace TaskSystem {

class TaskTransform : public engine::Component {
public:
    TargetTransform targetTransform = TargetTransform::NONE;

    static void Describe(engine::TypeBuilder<TaskTransform>& t) {
        t.Field("targetTransform", &TaskTransform::targetTransform);
    }

    TargetTransform Target() const { return targetTransform; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace TaskSystem

class TaskCameraTarget : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TaskCameraTarget>&) {}
};
