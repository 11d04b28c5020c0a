#pragma once
// The day count and the day slot of the forest cycle (TempDay), with the day's flags.
#include "game/foundation/SavedProperty.h"

class DayManager_Data : public PropertyRecord {
    TY_RECORD_KIND(DayManager_Data)
public:
    explicit DayManager_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, Day, "_Day", DefaultDay())
    TY_PROPERTY(int, TempDay, "_TempDay", CalculateTempDay())
    TY_PROPERTY(bool, IsCompleted, "_DayCompleted", false)
    TY_PROPERTY(bool, IsFirstDay, "_FirstDay", true)

    // The day slot of the configuration's first day (DefaultDay, RefreshDay).
    static int CalculateTempDay();
    // Walks `defaultDay` days through the cycle 1 .. refreshDay, which wraps to refreshDay - 2.
    static int CalculateTempDay(int defaultDay, int refreshDay);

private:
    static int DefaultDay();
};
