#pragma once
// The quest line: one chapter of level tasks per map, played one task at a time, then the loop
// chapter (-1) for good. Each claimed task pays experience and money.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/Singleton.h"
#include "game/progression/maps/UnlockListener.h"
#include "game/progression/tasks/LevelTaskManager_Data.h"
#include "game/progression/tasks/TaskData.h"
#include "game/progression/tasks/TaskEvent_Data.h"

namespace TaskSystem {

// A level task: its row, its saved progress and a mirror of the counter.
struct LevelTaskStatEvent {
    std::shared_ptr<LevelTaskStats> Stat;
    int Counter = 0;
    std::shared_ptr<TaskEvent_Data> data;

    bool IsCompleted() const { return data ? data->IsCompleted() : (Stat && Counter >= Stat->NumberOfProcess); }
    bool IsClaim() const { return data && data->IsClaim(); }
    int NumberOfProcess() const { return Stat ? Stat->NumberOfProcess : 0; }
    void Reset();
};

// A chapter.
struct LevelTaskDataEvent {
    int ChapterIndex = 0;  // -1: the loop tasks
    std::vector<std::shared_ptr<LevelTaskStatEvent>> taskEvents;

    int TaskEventCount() const { return static_cast<int>(taskEvents.size()); }
};

class LevelTaskManager : public Singleton<LevelTaskManager> {
public:
    // Seconds after a claim when experience that never arrived is added.
    static constexpr float kExperienceMakeUpDelay = 2.5f;

    engine::Event<LevelTaskStatEvent*> OnLevelTaskChanged;
    engine::Event<> OnLevelTaskCompleted;
    engine::Event<> OnShouldHideArrow;
    engine::Event<int, int> OnLevelTaskUpdated;  // counter, target

    std::shared_ptr<LevelTaskDataEvent> CurrentLevelTaskDataEvent;
    std::shared_ptr<LevelTaskStatEvent> currentLevelTaskStatEvent;
    int TaskStatIndex = 0;  // index of the current task within its chapter

    std::string id = "LevelTaskManager";
    // The spots the debug completion opens; scene data.
    engine::Ref<UnlockSystem::UnlockListener> debarkerListener, cantingListener, resawListener, officeListener;
    std::shared_ptr<LevelTaskManager_Data> _data;
    std::vector<std::shared_ptr<LevelTaskDataEvent>> _levelTaskEvents;

    static void Describe(engine::TypeBuilder<LevelTaskManager>& t) {
        t.Field("id", &LevelTaskManager::id)
            .Field("debarkerListener", &LevelTaskManager::debarkerListener)
            .Field("cantingListener", &LevelTaskManager::cantingListener)
            .Field("resawListener", &LevelTaskManager::resawListener)
            .Field("officeListener", &LevelTaskManager::officeListener);
        t.Method("StartTask", &LevelTaskManager::StartTask);
        t.Method("AutoComplete", &LevelTaskManager::AutoComplete);
    }

    void Awake() override;
    void Update() override;

    // One unit of progress for the current task when its type (and, for the id-checked types,
    // a given id) matches; OnCompleted runs when the counter reaches the target.
    void Process(TaskType type, const std::string& id = "", const std::function<void()>& OnCompleted = {});
    // Makes a task current and announces it.
    void SetCurrentTask(int chapterIndex, int taskIndex, std::shared_ptr<LevelTaskStats> stat);
    // The current task is the one at `taskIndex` of chapter `chapterIndex`.
    bool IsCurrent(int chapterIndex, int taskIndex) const;

    void GenerateLevelTasks();
    void StartTask();
    void ClaimLevelTask(engine::Transform* spawnPoint = nullptr, engine::Transform* targetPoint = nullptr);
    void NextTask();
    void ActivateLoopTasks();
    void AutoComplete();
    std::shared_ptr<LevelTaskDataEvent> GetLevelTaskDataEvent(int chapterIndex) const;
    int GetLevelTaskIndex(int index) const { return GetLevelTaskDataEvent(index) ? index : -1; }
    void SetCurrentLevelTaskDataEvent(std::shared_ptr<LevelTaskDataEvent> chapter);
    void SetCurrentLevelTaskStatEvent(std::shared_ptr<LevelTaskStatEvent> task);
    int TaskCounter() const { return _data ? _data->TaskCounter() : 0; }

    // Load-time check: the loop chapter exists and holds at least two tasks. True when so.
    static bool ValidateChapters(const std::vector<std::shared_ptr<LevelTaskData>>& chapters);

private:
    bool started_ = false;
};

}  // namespace TaskSystem
