/*
 * Reads the time from Application or holds it fixed, and turns a time into a day number for a UTC
 * offset.
 */
#include "engine/platform/WallClock.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {

WallTime ApplicationClock::Now() const { return Application::Now(); }

std::unique_ptr<FixedClock> FixedClock::FromIso(const std::string& iso) {
    WallTime t;
    if (!Application::ParseIsoTime(iso, t)) {
        Log::Error("FixedClock: '{}' is not an ISO date and time", iso);
        return nullptr;
    }
    return std::make_unique<FixedClock>(t);
}

int64_t CalendarDayNumber(WallTime t, int utcOffsetMinutes) {
    using namespace std::chrono;
    auto shifted = t + minutes(utcOffsetMinutes);
    // Rounds down before the epoch too: one hour before it gives -1 at offset 0, and 0 at offset
    // 120.
    return floor<days>(shifted).time_since_epoch().count();
}

}  // namespace engine
