#pragma once
// The ship: when it left, whether it is in the harbour, and the speed-up bought for the voyage.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "game/foundation/SavedProperty.h"

class ShipMovementController_Data : public PropertyRecord {
    TY_RECORD_KIND(ShipMovementController_Data)
public:
    // A local date and time in whole seconds, without a time zone, as the device shows it.
    using DateTime = std::chrono::local_seconds;
    // The stored text form, that of GameManager::DateTimeStringFormat.
    static constexpr std::string_view kDateTimeFormat = "yyyy-MM-dd\\THH:mm:ss";

    explicit ShipMovementController_Data(std::string id) : PropertyRecord(std::move(id)) {}

    // Stored as text under "_depart_time"; an absent or unreadable text loads as the time now.
    const DateTime& ShipDepartTime() const { return departTime_; }
    void SetShipDepartTime(const DateTime& t);

    TY_PROPERTY(bool, IsInHarbour, "_is_in_harbour", true)
    TY_PROPERTY(bool, AdWatched, "_ad_watched", false)
    TY_PROPERTY(float, TimeReduction, "_time_reduction", 0.0f)

    void Load(SaveSettings s) override;

    // "2024-03-05T14:07:09", whatever the machine's locale.
    static std::string FormatDateTime(DateTime t);
    // Exactly that form with a real calendar date and time of day, or none.
    static std::optional<DateTime> ParseDateTime(std::string_view text);
    // The wall clock (fixed in headless runs) on the local calendar.
    static DateTime LocalNow();

private:
    DateTime departTime_ = LocalNow();
};
