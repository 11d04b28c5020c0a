#pragma once
// One task of the level chain or of a day's set. Each load writes the completion flag back.
#include <string>

#include "game/foundation/SavedProperty.h"

class TaskEvent_Data : public PropertyRecord {
    TY_RECORD_KIND(TaskEvent_Data)
public:
    explicit TaskEvent_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, Counter, "_Counter", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(bool, IsClaim, "_IsClaim", false)
    TY_PROPERTY(bool, IsCompleted, "_IsCompleted", false, LoadRule::SaveAlways)

    // A daily task is keyed by its set's day slot (the row's Day), not by the day count, so the
    // save holds one record per slot and task instead of growing every day.
    static std::string DailyId(const std::string& taskManagerId, int daySlot, int taskIndex) {
        return taskManagerId + "_DailyTaskEvent_" + std::to_string(daySlot) + "_" + std::to_string(taskIndex);
    }
    static std::string LevelId(const std::string& levelTaskManagerId, int taskIndex) {
        return levelTaskManagerId + "_LevelTaskEvent_" + std::to_string(taskIndex);
    }
};
