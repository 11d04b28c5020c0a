/*
 * Ties a marker's registration to its Awake and OnDestroy. Both do nothing without a TaskIndicator
 * instance, and Awake makes no second try.
 */
#include "game/progression/tasks/TaskTransform.h"

#include "game/progression/tasks/TaskIndicator.h"

TY_REGISTER(TaskSystem::TaskTransform);
TY_REGISTER(TaskCameraTarget);

namespace TaskSystem {

void TaskTransform::Awake() {
    if (TaskIndicator* indicator = TaskIndicator::Instance()) indicator->AddTaskTransform(this);
}

void TaskTransform::OnDestroy() {
    if (TaskIndicator* indicator = TaskIndicator::Instance()) indicator->RemoveTaskTransform(this);
}

}  // namespace TaskSystem
