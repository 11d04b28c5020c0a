/*
 * Builds the daily list, opens it when a task can be claimed, claims after a delay and closes it
 * again. Init makes the rows for today's tasks, and a new day runs Clear, which settles and
 * removes them before calling Init again. CheckTasks starts the chain of Show, Claim and Hide,
 * using timers between the steps. isShow, isInit and isNotification keep each stage from starting
 * twice.
 */
#include "game/progression/tasks/ui/TaskUI.h"

#include "engine/core/Serialization.h"
#include "game/progression/days/DayManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/VehiclePawn.h"

TY_REGISTER(TaskSystem::UI::TaskUI);

namespace TaskSystem::UI {

namespace {
void SetActive(engine::Transform* t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}
}  // namespace

void TaskUI::Awake() {
    elements.clear();
    panels.clear();
    if (auto* c = gameObject()->GetComponent<engine::Canvas>()) canvas = engine::Ref<engine::Canvas>(c);
    if (auto* changer = VehicleChangerPoint::Instance())
        changer->OnVehicleChanged.Subscribe(this, [this](VehiclePawn* p, float d) { VehicleChangeEvent(p, d); });
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.Subscribe(this, [this] { Clear(); });
    if (auto* tasks = TaskManager::Instance()) tasks->OnTaskUpdated.Subscribe(this, [this] { CheckTasks(); });
}

void TaskUI::Start() { Init(); }

// Rows go under content, or under this object if that isn't set. Each is recorded in elements so
// Clear can destroy it, the optional header included.
engine::GameObject* TaskUI::AddRow(const char* templatePath) {
    engine::Transform* parent = content.Get();
    if (!parent) parent = transform();
    engine::GameObject* row = engine::Instantiate(templatePath, parent);
    if (row) elements.emplace_back(row);
    return row;
}

void TaskUI::Init() {
    // Clear resets this flag to have the list rebuilt; other repeat calls must not add the rows
    // twice.
    if (isInit) return;
    isInit = true;
    auto* days = DaySystem::DayManager::Instance();
    const int day = days ? days->CurrentDay() : 1;
    if (engine::Text* t = dayText.Get()) t->SetText("DAY " + std::to_string(day));
    TaskManager* tasks = TaskManager::Instance();
    DailyTaskDataEvent* today = tasks ? tasks->GetDailyTask() : nullptr;
    if (!today) return;
    bool header = false;
    for (const DailyTaskStatEvent& task : today->taskEvents) {
        if (!task.Stat || !task.data) continue;
        // Planting isn't open on the first day.
        if (day == 1 && task.Stat->Type == TaskType::PLANT_TREES) continue;
        // The header goes in just before the first optional row, so the list reads properly only
        // if a set puts its optional rows last.
        if (task.Stat->IsOptional && !header) {
            header = true;
            AddRow(kOptionalTemplate);
        }
        engine::GameObject* row = AddRow(kPanelTemplate);
        TaskPanel* panel = row ? row->GetComponent<TaskPanel>() : nullptr;
        // A row without a TaskPanel is logged and left out of panels, but it stays in elements and
        // is still cleaned up.
        if (!panel) {
            if (row) engine::Log::Error("TaskUI: {} has no TaskPanel", kPanelTemplate);
            continue;
        }
        panel->SetContent(task);
        panels.emplace_back(panel);
        panel->OnClaimed.Subscribe(this, [this] { CheckTasks(); });
    }
}

// Replaces the old day's list. Does nothing before the first Init, as there are no rows yet.
void TaskUI::Clear() {
    if (!isInit) return;
    Hide();
    isInit = false;
    // Left on, this would make CheckTasks return early and the new day's first finished task would
    // not open the list.
    SetNotification(false);
    // Timers left from the old day would otherwise claim or close on the new day's rows.
    CancelInvoke("Claim");
    CancelInvoke("Hide");
    if (engine::Animation* a = buttonAnim.Get()) a->Stop();
    for (auto& ref : panels) {
        TaskPanel* panel = ref.Get();
        if (!panel) continue;
        // Settle the old day's rows before the task manager resets their records.
        panel->CheckClaim();
        // Unhooked after CheckClaim and before the row is destroyed, so later events don't reach a
        // row on its way out.
        panel->OnClaimed.UnsubscribeAll(this);
        panel->Clear();
    }
    for (auto& ref : elements)
        if (engine::GameObject* row = ref.Get()) engine::Destroy(row);
    elements.clear();
    panels.clear();
    Init();
    // The new day's records may still be reset by the day change in progress: redraw after it.
    Invoke("RefreshPanels", 0);
}

void TaskUI::RefreshPanels() {
    for (auto& ref : panels)
        if (TaskPanel* p = ref.Get()) p->CheckTask();
}

bool TaskUI::HasClaimableTask() const {
    for (const auto& ref : panels)
        if (const TaskPanel* p = ref.Get(); p && p->Claimable()) return true;
    return false;
}

void TaskUI::SetNotification(bool on) {
    isNotification = on;
    SetActive(notification.Get(), on);
}

// Runs after each counted step and each claim. With two claimable rows, the first claim still
// finds the second one and stops at the isNotification test; the second claim finds none and turns
// the notification off.
void TaskUI::CheckTasks() {
    if (!HasClaimableTask()) {
        SetNotification(false);
        return;
    }
    // The claim is already on its way; going on would queue another one with every step.
    if (isNotification) return;
    SetNotification(true);
    // A Hide still waiting from the previous claim would close the list just as it opens.
    CancelInvoke("Hide");
    Show();
    Invoke("Claim", kClaimDelay);
}

// Calls every row; those that can't be claimed return at once. The list stays open for
// kHideAfterClaim so the claimed marks can be seen.
void TaskUI::Claim() {
    for (auto& ref : panels)
        if (TaskPanel* p = ref.Get()) p->Claim();
    Invoke("Hide", kHideAfterClaim);
}

void TaskUI::ResetPanels() {
    for (auto& ref : panels)
        if (TaskPanel* p = ref.Get()) p->ResetAmount();
}

void TaskUI::ShowPanels() {
    for (auto& ref : panels)
        if (TaskPanel* p = ref.Get()) p->Show();
}

// Slides the tab in and unfolds the body at nearly the same time. Fills are set to zero first so
// that ShowPanels can run them up once the tab has arrived. A missing tab or body skips its
// animation and goes straight to the end state.
void TaskUI::Show() {
    if (isShow) return;
    isShow = true;
    ResetPanels();
    // The tweens can finish after this object is gone, so their callbacks go through a Ref and not
    // through this.
    engine::Ref<TaskUI> self(this);
    if (engine::Transform* tab = taskButton.Get()) {
        // Stops a slide left over from Hide, which would pull the tab the other way.
        engine::Tween::Kill(tab);
        engine::Tween::AnchorPosX(tab, kShownTabX, 0.25f).SetEase(engine::Ease::OutBack).OnComplete([self] {
            if (TaskUI* ui = self.Get()) ui->ShowPanels();
        });
    } else {
        ShowPanels();
    }
    if (engine::Transform* body = taskView.Get()) {
        engine::Tween::Kill(body);
        engine::Tween::ScaleY(body, 1, 0.25f).SetDelay(0.05f).SetEase(engine::Ease::OutBack).OnComplete([self] {
            // Hide may have been called meanwhile; the trigger must not come on for a closed list.
            if (TaskUI* ui = self.Get(); ui && ui->isShow) SetActive(ui->trigger.Get(), true);
        });
    } else {
        SetActive(trigger.Get(), true);
    }
}

// Works in the reverse order of Show: the trigger goes off at once, the body folds, and only then
// does the tab slide out. Without a body the tab slides straight away.
void TaskUI::Hide() {
    if (!isShow) return;
    isShow = false;
    engine::Transform* tab = taskButton.Get();
    engine::Transform* body = taskView.Get();
    // Also drops an unfinished Show.
    if (tab) engine::Tween::Kill(tab);
    if (body) engine::Tween::Kill(body);
    SetActive(trigger.Get(), false);
    engine::Ref<engine::Transform> tabRef(tab);
    auto slideOut = [tabRef] {
        if (engine::Transform* t = tabRef.Get()) engine::Tween::AnchorPosX(t, kHiddenTabX, 0.15f);
    };
    if (body)
        engine::Tween::ScaleY(body, 0, 0.1f).OnComplete(slideOut);
    else
        slideOut();
}

void TaskUI::Toggle() {
    if (isShow)
        Hide();
    else
        Show();
}

// The list hides while the harvester is driven and comes back with the loader.
void TaskUI::VehicleChangeEvent(VehicleEngine::VehiclePawn* pawn, float) {
    // Other vehicle types leave the list as it is. The loader only gets the canvas back: Hide has
    // closed the list, so it stays folded until something calls Show.
    if (!pawn) return;
    if (pawn->type == VehicleEngine::VehicleType::Harvester) {
        HideView();
        Hide();
    } else if (pawn->type == VehicleEngine::VehicleType::Loader) {
        ShowView();
    }
}

// Switches off the drawing alone; isShow and the rows are untouched.
void TaskUI::HideView() {
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(false);
}

void TaskUI::ShowView() {
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
}

}  // namespace TaskSystem::UI
