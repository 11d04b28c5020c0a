/*
 * Ties configured rows to their saved progress and offers the day's state to the rest of the game.
 * A DailyTaskStatEvent joins one row to its record, a DailyTaskDataEvent groups those of one day
 * slot, and TaskManager picks today's group and counts into it. Both halves of a row are shared
 * pointers, so copies stay live.
 */
#pragma once
// The daily tasks: the set of today's day slot counts the world's steps; completing its
// required tasks ends the day.
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/Singleton.h"
#include "game/progression/tasks/TaskData.h"
#include "game/progression/tasks/TaskEvent_Data.h"
#include "game/progression/tasks/TaskManager_Data.h"

namespace TreeSystem {
class Forest;
}

namespace TaskSystem {

struct DailyTaskStatEvent {
    std::shared_ptr<TaskEvent_Data> data;
    std::shared_ptr<DailyTaskStats> Stat;

    // The readers here accept a missing record or row and then answer 0 or false.
    int Counter() const { return data ? data->Counter() : 0; }
    bool IsCompleted() const { return data && data->IsCompleted(); }
    bool IsClaim() const { return data && data->IsClaim(); }
    int NumberOfProcess() const { return Stat ? Stat->NumberOfProcess : 0; }
    // Gives the share done, not the share left: 3 of 4 steps is 0.75. It isn't clamped, and a row
    // of no steps gives 0 instead of dividing by zero.
    float AmountRemaining() const { return NumberOfProcess() > 0 ? float(Counter()) / NumberOfProcess() : 0.0f; }
    void Reset();
};

struct DailyTaskDataEvent {
    int Day = 0;
    std::vector<DailyTaskStatEvent> taskEvents;

    DailyTaskStatEvent* FindEvent(TaskType type, bool isOptional);
    int TaskEventCount() const { return static_cast<int>(taskEvents.size()); }
};

class TaskManager : public Singleton<TaskManager> {
public:
    // Raised after each counted step, ahead of the two completion events.
    engine::Event<> OnTaskUpdated;
    engine::Event<> OnDailyTaskCompleted;
    engine::Event<> OnDailyTaskOptionalCompleted;

    // Key of the manager's own record and part of every row's record id, so changing it loses
    // touch with saved progress.
    std::string id = "TaskManager";
    std::shared_ptr<TaskManager_Data> data;
    // Filled in Awake; GetDailyTask hands out pointers into it.
    std::vector<DailyTaskDataEvent> Events;

    static void Describe(engine::TypeBuilder<TaskManager>& t) {
        t.Field("id", &TaskManager::id);
        t.Method("CheckProcess", &TaskManager::CheckProcess);
    }

    void Awake() override;
    void Start() override;

    void Process(TaskType type, bool isOptional);
    void LogProcessEvent(bool isOptional) { Process(TaskType::LOG_PROCESS, isOptional); }
    DailyTaskDataEvent* GetDailyTask();
    void CheckProcess();
    void HandleForestChanged(TreeSystem::Forest* forest);

    int ProcessCount() const { return data ? data->ProcessCount() : 0; }
    int TotalProcess() const { return data ? data->NumberOfProcess() + data->NumberOfOptionalProcess() : 0; }
    int GetTaskCount();
    bool CheckDailyTasks();
    bool TaskCompleted() { return CheckDailyTasks(); }
    // Compares the combined total, so unfinished required steps also make it false. With no steps
    // set up it is true, as 0 equals 0.
    bool OptionalTaskCompleted() const { return TotalProcess() == ProcessCount(); }
    bool AllTaskCompleted() { return TaskCompleted() && OptionalTaskCompleted(); }

    // Load-time check of the daily sets; logs each problem. True when none.
    static bool ValidateDailySets(const std::vector<std::shared_ptr<DailyTaskData>>& sets);

private:
    static bool SkipOnDay(const DailyTaskStatEvent& e, int day);
    void SubscribeForest();
    int CurrentDay() const;
};

}  // namespace TaskSystem
