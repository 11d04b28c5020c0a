/*
 * Places an arrow over the marker of the current level task and can move the task camera to such a
 * place. Markers are added to and removed from a shared list; a task change looks up the first
 * marker of the wanted kind and hands its transform to the arrow. ShouldShow carries the decision
 * for the current task between calls: TaskChanged sets it, Show obeys it, and the end of a
 * tutorial step uses it to bring the arrow back.
 */
#include "game/progression/tasks/TaskIndicator.h"

#include <algorithm>

#include "game/foundation/CameraController.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/LevelTaskViewController.h"
#include "game/progression/tutorial/TutorialManager.h"

TY_REGISTER(TaskSystem::TaskArrow);
TY_REGISTER(TaskSystem::TaskIndicator);

namespace TaskSystem {

void TaskArrow::Awake() {
    if (auto* card = LevelTaskViewController::Instance())
        card->OnVisibility.Subscribe(this, [this](bool v) { TaskVisibility(v); });
    if (auto* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, [this](TutorialManager::TutorialStep& step) {
            // A step other than GearCollect hides the arrow but leaves ShouldShow alone, so
            // completing the step can bring it back at its last position.
            if (step.Action != "GearCollect") Hide();
        });
        tutorial->OnStepCompleted.Subscribe(this, [this](TutorialManager::TutorialStep&) {
            if (ShouldShow)
                if (engine::GameObject* o = obj.Get()) o->SetActive(true);
        });
    }
}

void TaskArrow::Show(engine::Transform* target) {
    // A target without a marker leaves no arrow over the previous task's place.
    if (!target) {
        Hide();
        return;
    }
    // Checked after the null case, so a missing target hides the arrow even when ShouldShow is
    // false.
    if (!ShouldShow) return;
    if (engine::GameObject* o = obj.Get()) o->SetActive(true);
    transform()->SetPosition(target->position());
}

void TaskArrow::Hide() {
    if (engine::GameObject* o = obj.Get()) o->SetActive(false);
}

void TaskArrow::ToggleArrow(bool value) {
    if (engine::GameObject* a = _arrow.Get()) a->SetActive(value);
}

void TaskArrow::TaskVisibility(bool value) { gameObject()->SetActive(value); }

bool TaskArrow::Visible() const {
    engine::GameObject* o = obj.Get();
    // An inactive parent also counts as hidden.
    return o && o->activeInHierarchy();
}

void TaskIndicator::Awake() {
    engine::Engine& e = engine::Engine::Current();
    if (auto* t = e.FindObjectOfType<TaskCameraTarget>(true)) target = engine::Ref<TaskCameraTarget>(t);
    // The camera follows the target object, so ShowPosition only has to move that object.
    if (engine::VirtualCamera* cam = taskCamera.Get(); cam && target)
        cam->follow = engine::Ref<engine::Transform>(target->transform());
    if (auto* a = e.FindObjectOfType<TaskArrow>(true)) taskArrow = engine::Ref<TaskArrow>(a);
}

void TaskIndicator::Start() {
    if (auto* tasks = LevelTaskManager::Instance()) {
        tasks->OnLevelTaskChanged.Subscribe(this, [this](LevelTaskStatEvent* task) { TaskChanged(task); });
        tasks->OnLevelTaskCompleted.Subscribe(this, [this] {
            if (TaskArrow* a = taskArrow.Get()) a->Hide();
        });
        // A task announced before this start still gets its arrow.
        if (tasks->currentLevelTaskStatEvent) TaskChanged(tasks->currentLevelTaskStatEvent.get());
    }
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, [this] { NextDay(); });
}

// Adding the same marker twice keeps one entry.
void TaskIndicator::AddTaskTransform(TaskTransform* marker) {
    if (!marker) return;
    for (auto& m : taskTransforms)
        if (m.Get() == marker) return;
    taskTransforms.emplace_back(marker);
}

void TaskIndicator::RemoveTaskTransform(TaskTransform* marker) {
    // Also drops entries whose marker is already gone.
    std::erase_if(taskTransforms,
                  [marker](const engine::Ref<TaskTransform>& m) { return !m || m.Get() == marker; });
}

// An exact match wins wherever it stands in the list; the first NONE marker is used only when the
// loop finds no match. With markers NONE, RESAW, NONE in that order, RESAW gives the second and
// SHIP the first.
engine::Transform* TaskIndicator::FindTargetTransform(TargetTransform kind) const {
    TaskTransform* fallback = nullptr;
    for (const auto& ref : taskTransforms) {
        TaskTransform* m = ref.Get();
        if (!m || m->IsDestroyPending()) continue;
        if (m->targetTransform == kind) return m->transform();
        if (!fallback && m->targetTransform == TargetTransform::NONE) fallback = m;
    }
    return fallback ? fallback->transform() : nullptr;
}

// A true value is still subject to ShouldShow inside Show.
void TaskIndicator::SetTaskArrow(bool value, TargetTransform kind) {
    TaskArrow* a = taskArrow.Get();
    if (!a) return;
    if (value)
        a->Show(FindTargetTransform(kind));
    else
        a->Hide();
}

void TaskIndicator::ShowTaskTransform(TargetTransform kind) {
    engine::Transform* marker = FindTargetTransform(kind);
    if (!marker) return;
    ShowPosition(marker->position());
}

void TaskIndicator::ShowPosition(engine::Vector3 position) {
    TaskCameraTarget* t = target.Get();
    CameraController* cams = CameraController::Instance();
    if (!t || !cams) return;
    t->transform()->SetPosition(position);
    cams->ShowTaskCamera(taskCamera.Get(), kCameraTime);
}

void TaskIndicator::TaskChanged(LevelTaskStatEvent* task) {
    TaskArrow* a = taskArrow.Get();
    if (!a || !task || !task->Stat) return;
    const TargetTransform kind = task->Stat->targetTransform;
    // Set before Show, which returns early while ShouldShow is false.
    a->ShouldShow = ArrowFor(kind);
    if (a->ShouldShow)
        a->Show(FindTargetTransform(kind));
    else
        a->Hide();
}

// Places the arrow again for the current task, and hides it when there is none; ShouldShow keeps
// the value from the last TaskChanged.
void TaskIndicator::NextDay() {
    TaskArrow* a = taskArrow.Get();
    if (!a) return;
    auto* tasks = LevelTaskManager::Instance();
    LevelTaskStatEvent* task = tasks ? tasks->currentLevelTaskStatEvent.get() : nullptr;
    if (task && task->Stat && ArrowFor(task->Stat->targetTransform))
        a->Show(FindTargetTransform(task->Stat->targetTransform));
    else
        a->Hide();
}

}  // namespace TaskSystem
