/*
 * Shows one daily task and pays its reward. SetContent binds the task, CheckTask redraws it after
 * each counted step, and both ways of claiming go through MarkClaimed. Show and ResetAmount
 * animate the fill when the list opens.
 */
#include "game/progression/tasks/ui/TaskPanel.h"

#include <algorithm>

#include "game/foundation/PlayerStats.h"
#include "game/progression/days/DayManager.h"

TY_REGISTER(TaskSystem::UI::TaskPanel);

namespace TaskSystem::UI {

void TaskPanel::Awake() {
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.Subscribe(this, [this] { CheckClaim(); });
    if (auto* tasks = TaskManager::Instance()) tasks->OnTaskUpdated.Subscribe(this, [this] { CheckTask(); });
}

void TaskPanel::SetContent(const DailyTaskStatEvent& task) {
    // The copy shares the task's record, so later steps show up without calling SetContent again.
    currentEvent = task;
    const std::string description = task.Stat ? task.Stat->Description : std::string();
    const std::string reward = std::to_string(task.Stat ? task.Stat->Reward : 0);
    if (engine::Text* t = descriptionText.Get()) t->SetText(description);
    if (engine::Text* t = moneyText.Get()) t->SetText(reward);
    if (engine::Text* t = moneyText2.Get()) t->SetText(reward);
    CheckTask();
}

void TaskPanel::SetClaimedLook(bool claimed) {
    if (engine::Text* t = descriptionText.Get()) t->color = claimed ? kClaimedColor : kOpenColor;
    if (engine::GameObject* c = check.Get()) c->SetActive(claimed);
}

// The claimed look needs both flags; a completed but unclaimed row keeps the open colour.
void TaskPanel::CheckTask() {
    SetClaimedLook(currentEvent.IsCompleted() && currentEvent.IsClaim());
    if (engine::Image* f = fill.Get()) f->SetFillAmount(std::clamp(currentEvent.AmountRemaining(), 0.0f, 1.0f));
}

bool TaskPanel::MarkClaimed() {
    if (!Claimable()) return false;
    // Marked before paying, so anything that AddMoney sets off already finds the row claimed.
    currentEvent.data->SetIsClaim(true);
    // The row shows the reward, so claiming it pays it; the claimed flag keeps it to once.
    const int reward = currentEvent.Stat ? currentEvent.Stat->Reward : 0;
    if (reward > 0) {
        if (PlayerStats* stats = PlayerStats::Instance())
            stats->AddMoney(reward);
        else
            engine::Log::Warning("TaskPanel: no PlayerStats, daily reward {} not paid", reward);
    }
    return true;
}

// Raises OnClaimed, which lets the list recheck its notification. CheckClaim pays in the same way
// but raises nothing, as it settles rows at a day change.
void TaskPanel::Claim() {
    if (!MarkClaimed()) return;
    SetClaimedLook(true);
    OnClaimed.Raise();
}

void TaskPanel::CheckClaim() {
    if (MarkClaimed()) SetClaimedLook(true);
}

// Runs the fill from its present amount to the share done. Claimed rows keep their fill, here and
// in ResetAmount.
void TaskPanel::Show() {
    engine::Image* f = fill.Get();
    if (!f || currentEvent.IsClaim()) return;
    // An older tween left running would write to the same fill.
    fillTween_.Kill();
    engine::Ref<engine::Image> ref(f);
    fillTween_ = engine::Tween::FillAmount(
        f, [ref] { return ref ? ref->fillAmount() : 0.0f; },
        [ref](float v) {
            // The image can be destroyed while the tween runs, hence the Ref in place of a raw
            // pointer.
            if (ref) ref->SetFillAmount(v);
        },
        std::clamp(currentEvent.AmountRemaining(), 0.0f, 1.0f), 0.3f);
}

void TaskPanel::ResetAmount() {
    if (currentEvent.IsClaim()) return;
    fillTween_.Kill();
    if (engine::Image* f = fill.Get()) f->SetFillAmount(0);
}

// Undoes the subscriptions made in Awake; TaskUI calls it before destroying the row.
void TaskPanel::Clear() {
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.UnsubscribeAll(this);
    if (auto* tasks = TaskManager::Instance()) tasks->OnTaskUpdated.UnsubscribeAll(this);
}

}  // namespace TaskSystem::UI
