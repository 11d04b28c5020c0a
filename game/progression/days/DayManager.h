#pragma once
// The day cycle's change-of-day signal.
//
// For now the signal and the in-progress flag only; the day count, the night and the day
// reward come with the day cycle itself.
#include "game/foundation/Singleton.h"

namespace DaySystem {

class DayManager : public Singleton<DayManager> {
public:
    // Raised once per finished day.
    engine::Event<> OnNextDay;
    engine::Event<> OnDayStarted;
    bool IsNextDay = false;  // a change of day is in progress

    static void Describe(engine::TypeBuilder<DayManager>&) {}

    void NextDay() { OnNextDay.Raise(); }
};

}  // namespace DaySystem
