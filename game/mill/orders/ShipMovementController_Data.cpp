/*
 * Keeps the ship's departure time both in memory and as text in the save record, so a voyage can
 * be measured across game runs. SetShipDepartTime formats the time and writes it at once; Load
 * reads the text back through the strict parser and falls back to the current local time when
 * there is none to use. Formatting and parsing share one fixed layout, so a change to either must
 * be made in both.
 */
#include "game/mill/orders/ShipMovementController_Data.h"

#include <fmt/format.h>

#include <ctime>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

TY_SAVE_RECORD(ShipMovementController_Data);

namespace {
constexpr const char* kDepartTimeKey = "_depart_time";

// The digits text[at .. at+n) as a number, or -1 when one of them is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t n) {
    // The caller must make sure that at + n lies inside the text, as no bounds are checked here;
    // ParseDateTime does so by testing the length first. "07" gives 0, then 0 * 10 + 7 = 7.
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}
}  // namespace

void ShipMovementController_Data::SetShipDepartTime(const DateTime& t) {
    departTime_ = t;
    Write<std::string>(Key(kDepartTimeKey), FormatDateTime(t));
}

void ShipMovementController_Data::Load(SaveSettings s) {
    PropertyRecord::Load(std::move(s));
    const std::string key = Key(kDepartTimeKey);
    const std::string text = Read<std::string>(key, "");
    if (auto t = ParseDateTime(text)) {
        departTime_ = *t;
        return;
    }
    // A missing key is normal for a ship that has not sailed yet, so only a stored text that fails
    // to parse is reported. The fallback is kept in memory and not written back.
    if (settings && settings->HasKey(key))
        engine::Log::Warning(
            "ShipMovementController_Data '{}': departure time '{}' is not a date and time; using now", Id,
            text);
    departTime_ = LocalNow();
}

std::string ShipMovementController_Data::FormatDateTime(DateTime t) {
    using namespace std::chrono;
    // Rounding down to the day splits the value into midnight and a remainder that is not
    // negative, even before 1970, so the clock fields come out in range.
    const local_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                       hms.hours().count(), hms.minutes().count(), hms.seconds().count());
}

std::optional<ShipMovementController_Data::DateTime> ShipMovementController_Data::ParseDateTime(
    std::string_view text) {
    using namespace std::chrono;
    // yyyy-MM-ddTHH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), se = Digits(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || se < 0) return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The digits alone would allow 2023-02-29 or 24:00:00; both are refused here.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;
    return local_days{ymd} + hours{h} + minutes{mi} + seconds{se};
}

ShipMovementController_Data::DateTime ShipMovementController_Data::LocalNow() {
    using namespace std::chrono;
    const system_clock::time_point wall = engine::Application::Now();
    const std::time_t now = system_clock::to_time_t(wall);
    std::tm local{};
    // Without local rules, the universal time.
    if (!localtime_r(&now, &local)) return local_seconds{floor<seconds>(wall.time_since_epoch())};
    // The C calendar counts years from 1900 and months from 0, so 124 and 2 become March 2024.
    const year_month_day ymd{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                             day{static_cast<unsigned>(local.tm_mday)}};
    // A leap second reads as the second before it.
    const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    return local_days{ymd} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{sec};
}
