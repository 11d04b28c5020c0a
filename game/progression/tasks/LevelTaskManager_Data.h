#pragma once
// The level-task chain: the current task, claims, and whether the loop tasks have begun.
#include "game/foundation/SavedProperty.h"

class LevelTaskManager_Data : public PropertyRecord {
    TY_RECORD_KIND(LevelTaskManager_Data)
public:
    explicit LevelTaskManager_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, CurrentLevelTaskStatIndex, "_CurrentLevelTaskStatIndex", DefaultTaskIndex())
    TY_PROPERTY(int, TaskCounter, "_TaskCounter", 0, ValueRule::AtLeastZero)
    // The key says "LevelTask", the property "Task".
    TY_PROPERTY(bool, IsCurrentTaskStatClaimed, "_IsCurrentLevelTaskStatClaimed", false)
    TY_PROPERTY(bool, IsLoopingTasks, "_IsLoopingTasks", false)

private:
    static int DefaultTaskIndex();
};
