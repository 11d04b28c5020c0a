#include "game/progression/tasks/LevelTaskManager.h"

TY_REGISTER(TaskSystem::LevelTaskManager);

namespace TaskSystem {

namespace {
bool IdChecked(TaskType t) {
    return t == TaskType::MACHINE_INPUT || t == TaskType::MACHINE_OUTPUT || t == TaskType::OPEN_MACHINE ||
           t == TaskType::SELL_RESOURCE || t == TaskType::UPGRADE_HOUSE || t == TaskType::MACHINE_LEVELUP;
}
}  // namespace

void LevelTaskManager::Process(TaskType type, const std::string& id,
                               const std::function<void()>& OnCompleted) {
    LevelTaskStatEvent* task = currentLevelTaskStatEvent.get();
    if (!task || !task->Stat || task->Stat->Type != type) return;
    if (IdChecked(type) && !id.empty() && id != task->Stat->Id) return;
    if (task->Counter >= task->Stat->NumberOfProcess) return;
    ++task->Counter;
    OnLevelTaskUpdated.Raise(task->Counter, task->Stat->NumberOfProcess);
    if (task->Counter == task->Stat->NumberOfProcess) {
        if (OnCompleted) OnCompleted();
        OnLevelTaskCompleted.Raise();
    }
}

void LevelTaskManager::SetCurrentTask(int chapterIndex, int taskIndex, std::shared_ptr<LevelTaskStats> stat) {
    CurrentLevelTaskDataEvent = std::make_shared<LevelTaskDataEvent>(LevelTaskDataEvent{chapterIndex});
    currentLevelTaskStatEvent = std::make_shared<LevelTaskStatEvent>(LevelTaskStatEvent{std::move(stat), 0});
    TaskStatIndex = taskIndex;
    OnLevelTaskChanged.Raise(currentLevelTaskStatEvent.get());
}

bool LevelTaskManager::IsCurrent(int chapterIndex, int taskIndex) const {
    return currentLevelTaskStatEvent && CurrentLevelTaskDataEvent &&
           CurrentLevelTaskDataEvent->ChapterIndex == chapterIndex && TaskStatIndex == taskIndex;
}

}  // namespace TaskSystem
