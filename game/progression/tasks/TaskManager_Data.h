#pragma once
// The daily tasks' step counts: done so far, and the day's required and optional totals.
#include "game/foundation/SavedProperty.h"

class TaskManager_Data : public PropertyRecord {
    TY_RECORD_KIND(TaskManager_Data)
public:
    explicit TaskManager_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, ProcessCount, "_ProcessCount", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, NumberOfProcess, "_NumberOfProcess", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, NumberOfOptionalProcess, "_NumberOfOptionalProcess", 0, ValueRule::AtLeastZero)
};
