/*
 * Computes the configured starting day and slot that a day record defaults to.
 */
#include "game/progression/days/DayManager_Data.h"

#include "game/foundation/GameConfig.h"

TY_SAVE_RECORD(DayManager_Data);

int DayManager_Data::DefaultDay() { return RecordConfig().DefaultDay; }

int DayManager_Data::CalculateTempDay() {
    const GameConfig& config = RecordConfig();
    return CalculateTempDay(config.DefaultDay, config.RefreshDay);
}

int DayManager_Data::CalculateTempDay(int defaultDay, int refreshDay) {
    int i = 0;
    for (int n = 0; n < defaultDay; ++n) {
        ++i;
        // With refreshDay 5 the slots run 1 to 5, then 3, 4, 5, 3: day 6 gives 3.
        if (i > refreshDay) i = refreshDay - 2;
    }
    return i;
}
