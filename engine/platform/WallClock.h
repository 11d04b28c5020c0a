#pragma once
// Wall-clock time for platform services (day counters, log stamps). Injectable, so headless
// runs and tests see a fixed date.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

using WallTime = std::chrono::system_clock::time_point;

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual WallTime Now() const = 0;
};

// The process clock of Application (the real time unless the runner fixed it).
class ApplicationClock final : public WallClock {
public:
    WallTime Now() const override;
};

// Stands still until moved.
class FixedClock final : public WallClock {
public:
    explicit FixedClock(WallTime t) : now_(t) {}
    // "2026-03-05T14:07:09Z"; null (logged) when malformed.
    static std::unique_ptr<FixedClock> FromIso(const std::string& iso);
    WallTime Now() const override { return now_; }
    void Set(WallTime t) { now_ = t; }
    void Advance(std::chrono::seconds s) { now_ += s; }
    void AdvanceDays(int days) { now_ += std::chrono::hours(24) * days; }

private:
    WallTime now_;
};

// Days since 1970-01-01 of the calendar day that `t` falls on, `utcOffsetMinutes` east of UTC.
int64_t CalendarDayNumber(WallTime t, int utcOffsetMinutes);

}  // namespace engine
