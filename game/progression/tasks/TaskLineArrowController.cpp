/*
 * Keeps the guidance line in step with the level task, the tutorial and the task card. Event
 * handlers only set the target and a few flags; LateUpdate reads them every frame and does the
 * steady drawing and scrolling. A target comes either from the current task's row or from a caller
 * through ShowCustomTransform, and isInManualUse tells the two apart. Drawing needs _showArrow
 * set, changingTask clear and the card visible, so a handler that hides the line must also change
 * a flag or the next frame draws it again.
 */
#include "game/progression/tasks/TaskLineArrowController.h"

#include "engine/core/Time.h"
#include "game/foundation/ABParameters.h"
#include "game/progression/tasks/GuidanceLine.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/LevelTaskViewController.h"
#include "game/progression/tasks/TaskIndicator.h"
#include "game/progression/tutorial/TutorialManager.h"

TY_REGISTER(TaskLineArrowController);

namespace {
// Null when there is no task manager or no current task, so callers test the result before reading
// Stat.
TaskSystem::LevelTaskStatEvent* CurrentTask() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    return tasks ? tasks->currentLevelTaskStatEvent.get() : nullptr;
}
}  // namespace

void TaskLineArrowController::Awake() {
    if (auto* l = gameObject()->GetComponent<engine::LineRenderer>())
        _line = engine::Ref<engine::LineRenderer>(l);
    // The handlers are bound to this object, so they leave with it.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) {
        tasks->OnLevelTaskChanged.Subscribe(
            this, [this](TaskSystem::LevelTaskStatEvent* t) { HandleLevelTaskChanged(t); });
        tasks->OnShouldHideArrow.Subscribe(this, [this] { HandleLevelTaskCompleted(); });
    }
    if (auto* tutorial = TutorialManager::Instance()) {
        // A started step hides the line but keeps the target and interruptibleByTutorial, which
        // the completion handler below needs to bring it back.
        tutorial->OnStepStarted.Subscribe(this, [this](TutorialManager::TutorialStep&) {
            _showArrow = false;
            HideLineArrow();
        });
        tutorial->OnStepCompleted.Subscribe(this, [this](TutorialManager::TutorialStep&) {
            // The flag is set together with a target and cleared when the task completes or the
            // line is reset, so finishing a tutorial step brings no line back after either.
            if (!interruptibleByTutorial) return;
            // A target picked by the guidance is kept; otherwise it is looked up afresh, since the
            // task may have changed during the step.
            if (!isInManualUse) _targetTaskTransform = engine::Ref<engine::Transform>(CurrentTaskTarget());
            ShowLineArrow();
            _showArrow = true;
        });
    }
    if (auto* card = LevelTaskViewController::Instance())
        card->OnVisibility.Subscribe(this, [this](bool v) { TaskVisibility(v); });
    // Nothing has been chosen yet, so the line starts hidden.
    HideLineArrow();
}

engine::Transform* TaskLineArrowController::CurrentTaskTarget() const {
    TaskSystem::LevelTaskStatEvent* task = CurrentTask();
    TaskSystem::TaskIndicator* indicator = TaskSystem::TaskIndicator::Instance();
    if (!task || !task->Stat || !indicator) return nullptr;
    return indicator->FindTargetTransform(task->Stat->targetTransform);
}

bool TaskLineArrowController::CurrentRowHasLine() const {
    TaskSystem::LevelTaskStatEvent* task = CurrentTask();
    return task && task->Stat && task->Stat->showTaskLineArrow;
}

// Also serves RestoreOriginalTask. changingTask is cleared before the early returns, so even a
// null task ends the pause begun by HandleLevelTaskCompleted. A row without a line leaves the
// target and flags as they were.
void TaskLineArrowController::HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task) {
    changingTask = false;
    if (!task || !task->Stat) return;
    if (ABParameters::ARROW_SYSTEM_ON) {
        if (!task->Stat->showTaskLineArrow) return;
        TaskSystem::TaskIndicator* indicator = TaskSystem::TaskIndicator::Instance();
        // The target may be null here if no marker fits yet; LateUpdate then keeps looking.
        _targetTaskTransform = engine::Ref<engine::Transform>(
            indicator ? indicator->FindTargetTransform(task->Stat->targetTransform) : nullptr);
        _showArrow = true;
        interruptibleByTutorial = true;
    } else if (_showArrow) {
        Reset();
    }
}

// Between tasks changingTask stays true, which stops LateUpdate until HandleLevelTaskChanged runs.
// A custom target set in that gap is stored but not drawn before then.
void TaskLineArrowController::HandleLevelTaskCompleted() {
    HideLineArrow();
    _targetTaskTransform.Reset();
    changingTask = true;
    _showArrow = false;
    interruptibleByTutorial = false;
}

// Points the line at a caller's target. isReplaceBlade gets through even with ARROW_SYSTEM_ON off,
// but the current row must still allow a line. A null target or a row without a line changes
// nothing, so the earlier target stays; with neither switch on, a line being shown is reset.
void TaskLineArrowController::ShowCustomTransform(engine::Transform* target, bool isReplaceBlade) {
    if (ABParameters::ARROW_SYSTEM_ON || isReplaceBlade) {
        if (!CurrentRowHasLine() || !target) return;
        _targetTaskTransform = engine::Ref<engine::Transform>(target);
        _showArrow = true;
        interruptibleByTutorial = true;
        isInManualUse = true;
    } else if (_showArrow) {
        Reset();
    }
}

// Drops the target and manual use along with the line. changingTask is left alone, as it belongs
// to the task change and not to the target.
void TaskLineArrowController::Reset() {
    _showArrow = false;
    _targetTaskTransform.Reset();
    interruptibleByTutorial = false;
    isInManualUse = false;
    HideLineArrow();
}

void TaskLineArrowController::HideCustomTransform() { Reset(); }

void TaskLineArrowController::RestoreOriginalTask() {
    // The task's own target again, not the one the guidance chose.
    isInManualUse = false;
    // Running the change handler again looks the marker up anew and applies the row's own line
    // setting.
    HandleLevelTaskChanged(CurrentTask());
}

// Prefers the material named kBaseMap and falls back to the first one; null without a renderer or
// materials. The pointer goes into the renderer's own list, so use it at once and don't store it.
engine::Material* TaskLineArrowController::LineMaterial() const {
    engine::LineRenderer* line = _line.Get();
    if (!line) return nullptr;
    for (auto& m : line->materials)
        if (m.name == kBaseMap) return &m;
    return line->materials.empty() ? nullptr : &line->materials.front();
}

void TaskLineArrowController::ChangeArrowColor(bool green) {
    if (engine::Material* m = LineMaterial()) m->texture = green ? greenArrow : whiteArrow;
}

// Draws once without checking _showArrow or the card; LateUpdate makes those checks before calling
// it.
void TaskLineArrowController::ShowLineArrow() {
    GuidanceLine::Draw(_line.Get(), transform(), _targetTaskTransform.Get());
}

void TaskLineArrowController::HideLineArrow() { GuidanceLine::Hide(_line.Get()); }

// Showing the card draws nothing here: LateUpdate picks the line up again if _showArrow is still
// set.
void TaskLineArrowController::TaskVisibility(bool value) {
    // The card hidden (a tutorial step or a full-screen view): the line goes with it.
    cardVisible_ = value;
    if (!value) HideLineArrow();
}

void TaskLineArrowController::LateUpdate() {
    if (!_showArrow || changingTask || !cardVisible_) return;
    // Retried every frame while the target is empty, so a marker that registers late is still
    // found. In manual use the task's target must not take the place of the caller's.
    if (!_targetTaskTransform && !isInManualUse)
        _targetTaskTransform = engine::Ref<engine::Transform>(CurrentTaskTarget());
    ShowLineArrow();
    // The offset carries over from frame to frame and stands still while the line is hidden, so
    // the strip resumes where it stopped.
    _textureOffset = GuidanceLine::Scroll(_textureOffset, engine::Time::deltaTime());
    if (engine::Material* m = LineMaterial()) m->textureOffset = {_textureOffset, 0};
}
