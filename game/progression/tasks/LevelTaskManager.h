#pragma once
// The quest line's progress hook and the current level task.
//
// For now the hook, the current task and its events only; the chapters, claims and saved
// progress come with the task system itself.
#include <functional>
#include <memory>
#include <string>

#include "game/foundation/Singleton.h"
#include "game/progression/tasks/TaskData.h"

namespace TaskSystem {

// The current level task: its row and its progress.
struct LevelTaskStatEvent {
    std::shared_ptr<LevelTaskStats> Stat;
    int Counter = 0;
};

// The current chapter.
struct LevelTaskDataEvent {
    int ChapterIndex = 0;  // -1: the loop tasks
};

class LevelTaskManager : public Singleton<LevelTaskManager> {
public:
    engine::Event<LevelTaskStatEvent*> OnLevelTaskChanged;
    engine::Event<> OnLevelTaskCompleted;
    engine::Event<int, int> OnLevelTaskUpdated;  // counter, target

    std::shared_ptr<LevelTaskDataEvent> CurrentLevelTaskDataEvent;
    std::shared_ptr<LevelTaskStatEvent> currentLevelTaskStatEvent;
    int TaskStatIndex = 0;  // index of the current task within its chapter

    static void Describe(engine::TypeBuilder<LevelTaskManager>&) {}

    // One unit of progress for the current task when its type (and, for the id-checked types,
    // a given id) matches; OnCompleted runs when the counter reaches the target.
    void Process(TaskType type, const std::string& id = "", const std::function<void()>& OnCompleted = {});
    // Makes a task current and announces it.
    void SetCurrentTask(int chapterIndex, int taskIndex, std::shared_ptr<LevelTaskStats> stat);
    // The current task is the one at `taskIndex` of chapter `chapterIndex`.
    bool IsCurrent(int chapterIndex, int taskIndex) const;
};

}  // namespace TaskSystem
