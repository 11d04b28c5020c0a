/*
 * Pairs each configured daily row with a saved record, counts reported steps into it and raises
 * events as the day's work is finished. Awake builds the sets, Start either resumes the saved day
 * or begins a new one, and each new day runs CheckProcess. Steps reach Process, for logs through
 * the current forest's event. The day's totals are worked out once in CheckProcess and saved, and
 * later comparisons rely on them.
 */
#include "game/progression/tasks/TaskManager.h"

#include <set>

#include "game/foundation/DataManager.h"
#include "game/progression/days/DayManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/foundation/Extensions.h"

TY_REGISTER(TaskSystem::TaskManager);

namespace TaskSystem {

// Writes to the shared record, so a copy of this struct held elsewhere, such as in a TaskPanel,
// sees the cleared values too.
void DailyTaskStatEvent::Reset() {
    if (!data) return;
    data->SetCounter(0);
    data->SetIsCompleted(false);
    data->SetIsClaim(false);
}

// Returns the first match, or null. The pointer goes into taskEvents and is good until that vector
// changes.
DailyTaskStatEvent* DailyTaskDataEvent::FindEvent(TaskType type, bool isOptional) {
    for (auto& e : taskEvents)
        if (e.Stat && e.Stat->Type == type && e.Stat->IsOptional == isOptional) return &e;
    return nullptr;
}

// Reports problems without repairing or dropping a set; Awake ignores the result and loads the
// sets regardless.
bool TaskManager::ValidateDailySets(const std::vector<std::shared_ptr<DailyTaskData>>& sets) {
    // Types the daily hook is ever called with.
    static const std::set<TaskType> kDaily = {TaskType::LOG_PROCESS, TaskType::COLLECT_GEAR, TaskType::PLANT_TREES};
    bool ok = true;
    for (const auto& set : sets) {
        if (!set) continue;
        std::set<std::pair<int, bool>> seen;
        for (const auto& row : set->TaskStats) {
            // FindEvent stops at the first row with a given type and flag. With two required
            // LOG_PROCESS rows, the second would never gain a step and the day could not be
            // completed.
            if (!seen.insert({static_cast<int>(row.Type), row.IsOptional}).second) {
                engine::Log::Error("TaskManager: day {} has two {} tasks with the same optional flag", set->Day,
                                   engine::EnumName(row.Type));
                ok = false;
            }
            // Optional rows are exempt because CheckDailyTasks doesn't wait for them.
            if (!row.IsOptional && !kDaily.count(row.Type)) {
                engine::Log::Error("TaskManager: day {} requires {}, which no daily step reports", set->Day,
                                   engine::EnumName(row.Type));
                ok = false;
            }
            // A row of 0 steps adds 0 to the day's total, yet its first step would still raise
            // ProcessCount by 1 and put the two out of line.
            if (row.NumberOfProcess < 1) {
                engine::Log::Error("TaskManager: day {} has a task of {} steps", set->Day, row.NumberOfProcess);
                ok = false;
            }
        }
    }
    return ok;
}

// After this, data is never null, which CheckProcess and Process rely on. Without a config Events
// stays empty and there are no daily tasks.
void TaskManager::Awake() {
    DataManager* dm = DataManager::Instance();
    data = dm ? dm->GetData<TaskManager_Data>(id) : nullptr;
    if (!data) data = std::make_shared<TaskManager_Data>(id);
    GameConfig* config = dm ? dm->Config() : nullptr;
    if (!config) return;
    ValidateDailySets(config->DailyTaskStats);
    for (const auto& set : config->DailyTaskStats) {
        if (!set) continue;
        DailyTaskDataEvent day;
        day.Day = set->Day;
        for (size_t i = 0; i < set->TaskStats.size(); ++i) {
            DailyTaskStatEvent e;
            // The row's index is part of what identifies its record, so reordering the rows of a
            // set can attach saved counts to a different task.
            const std::string rid = TaskEvent_Data::DailyId(id, set->Day, static_cast<int>(i));
            e.data = dm->GetData<TaskEvent_Data>(rid);
            if (!e.data) e.data = std::make_shared<TaskEvent_Data>(rid);
            // This shared_ptr points at the row but shares ownership of the whole set, so the row
            // outlives the config's list without being copied. TaskStats must not be resized
            // afterwards, or the pointer dangles.
            e.Stat = std::shared_ptr<DailyTaskStats>(set, &set->TaskStats[i]);
            day.taskEvents.push_back(std::move(e));
        }
        Events.push_back(std::move(day));
    }
}

void TaskManager::Start() {
    // A total other than 0 means a day was already set up and saved, so its counts are kept and
    // only the forest is hooked. CheckProcess here would wipe that progress.
    if (TotalProcess() != 0)
        SubscribeForest();
    else
        CheckProcess();
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.Subscribe(this, [this] { CheckProcess(); });
    if (auto* forests = ForestManager::Instance())
        forests->OnForestChanged.Subscribe(this, [this](TreeSystem::Forest* f) { HandleForestChanged(f); });
}

int TaskManager::CurrentDay() const {
    auto* days = DaySystem::DayManager::Instance();
    return days ? days->CurrentDay() : 1;
}

// Planting is left out on day 1. The totals, GetTaskCount and CheckDailyTasks must share this
// rule, or the day's required tasks could not add up.
bool TaskManager::SkipOnDay(const DailyTaskStatEvent& e, int day) {
    return day == 1 && e.Stat && e.Stat->Type == TaskType::PLANT_TREES;
}

// Picks the set by TempDay, while SkipOnDay is given CurrentDay; the two are separate values. A
// slot without a set falls back to the first one.
DailyTaskDataEvent* TaskManager::GetDailyTask() {
    if (Events.empty()) return nullptr;
    auto* days = DaySystem::DayManager::Instance();
    const int slot = days ? days->TempDay() : 1;
    for (auto& set : Events)
        if (set.Day == slot) return &set;
    return &Events.front();
}

// Begins a day: clears the records of every set, not just today's, then sums today's steps.
// Required rows of 3 and 2 and an optional row of 4 give 5 required and 4 optional, so
// TotalProcess is 9.
void TaskManager::CheckProcess() {
    data->SetNumberOfProcess(0);
    data->SetNumberOfOptionalProcess(0);
    data->SetProcessCount(0);
    for (auto& set : Events)
        for (auto& e : set.taskEvents) e.Reset();
    if (DailyTaskDataEvent* today = GetDailyTask()) {
        const int day = CurrentDay();
        for (auto& e : today->taskEvents) {
            if (!e.Stat || SkipOnDay(e, day)) continue;
            if (e.Stat->IsOptional)
                data->SetNumberOfOptionalProcess(data->NumberOfOptionalProcess() + e.Stat->NumberOfProcess);
            else
                data->SetNumberOfProcess(data->NumberOfProcess() + e.Stat->NumberOfProcess);
        }
    }
    SubscribeForest();
}

void TaskManager::SubscribeForest() {
    auto* forests = ForestManager::Instance();
    TreeSystem::Forest* forest = forests ? forests->CurrentForest() : nullptr;
    if (!forest) return;
    // CheckProcess comes here every day, often for the same forest. Without removing the old
    // handler first, one log would be counted twice.
    forest->OnLogProcessCompleted.UnsubscribeAll(this);
    forest->OnLogProcessCompleted.Subscribe(this, [this](bool optional) { LogProcessEvent(optional); });
}

// Only lets go of the forest passed in; hooking up a forest is left to SubscribeForest.
void TaskManager::HandleForestChanged(TreeSystem::Forest* forest) {
    if (forest) forest->OnLogProcessCompleted.UnsubscribeAll(this);
}

// Counts one step. A row of 3 steps goes 1, 2, 3 and is completed on the third; a fourth returns
// at the guard and leaves ProcessCount alone. The records are written before the events are
// raised, so listeners read the new counts.
void TaskManager::Process(TaskType type, bool isOptional) {
    DailyTaskDataEvent* today = GetDailyTask();
    DailyTaskStatEvent* task = today ? today->FindEvent(type, isOptional) : nullptr;
    if (!task || task->IsCompleted()) return;
    task->data->SetCounter(Extensions::SaturatingAdd(task->Counter(), 1));
    if (task->Counter() >= task->NumberOfProcess()) task->data->SetIsCompleted(true);
    data->SetProcessCount(Extensions::SaturatingAdd(data->ProcessCount(), 1));
    OnTaskUpdated.Raise();
    // Asked after every counted step, so an optional step taken once the required tasks are done
    // raises this again. Listeners must cope with repeats.
    if (CheckDailyTasks()) OnDailyTaskCompleted.Raise();
    // The total covers required and optional steps together, so optional work alone doesn't raise
    // this while required steps remain.
    if (TotalProcess() == ProcessCount()) OnDailyTaskOptionalCompleted.Raise();
}

int TaskManager::GetTaskCount() {
    DailyTaskDataEvent* today = GetDailyTask();
    if (!today) return 0;
    const int day = CurrentDay();
    int n = 0;
    for (auto& e : today->taskEvents)
        if (e.Stat && !e.Stat->IsOptional && !SkipOnDay(e, day)) ++n;
    return n;
}

// Must filter rows just as GetTaskCount does. A set without required rows gives 0 == 0 and counts
// as done, while having no set at all gives false.
bool TaskManager::CheckDailyTasks() {
    DailyTaskDataEvent* today = GetDailyTask();
    if (!today) return false;
    const int day = CurrentDay();
    int done = 0;
    for (auto& e : today->taskEvents)
        if (e.Stat && !e.Stat->IsOptional && !SkipOnDay(e, day) && e.IsCompleted()) ++done;
    return done == GetTaskCount();
}

}  // namespace TaskSystem
