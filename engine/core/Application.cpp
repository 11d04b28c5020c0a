/*
 * Holds process-wide settings in one static state object: paths, clock, headless and quit flags,
 * version and content error. It also reads and writes UTC timestamps in ISO form. The accessors
 * take no lock.
 */
#include "engine/core/Application.h"

#include <cstdio>
#include <ctime>

namespace engine {
namespace {
struct AppState {
    std::filesystem::path data;
    std::filesystem::path content;
    Application::Clock clock;
    bool headless = true;
    bool quit = false;
    std::string version = "0.0.0";
    std::string contentError;
};
AppState& S() {
    // Built on first use, so it is ready even when called during static initialisation.
    static AppState s;
    return s;
}
}  // namespace

const std::filesystem::path& Application::persistentDataPath() { return S().data; }
void Application::SetPersistentDataPath(std::filesystem::path p) { S().data = std::move(p); }
void Application::ReportContentError(const std::string& message) {
    // The first error is kept; later ones are ignored until ClearContentError().
    if (S().contentError.empty()) S().contentError = message;
}
const std::string& Application::contentError() { return S().contentError; }
void Application::ClearContentError() { S().contentError.clear(); }

const std::filesystem::path& Application::contentPath() { return S().content; }
void Application::SetContentPath(std::filesystem::path p) { S().content = std::move(p); }

std::chrono::system_clock::time_point Application::Now() {
    // An installed clock replaces system time for callers of Now(); an empty one falls back to it.
    if (S().clock) return S().clock();
    return std::chrono::system_clock::now();
}
void Application::SetClock(Clock c) { S().clock = std::move(c); }
void Application::ResetClock() { S().clock = nullptr; }

bool Application::ParseIsoTime(const std::string& s, std::chrono::system_clock::time_point& out) {
    int y, mo, d, h = 0, mi = 0, sec = 0;
    char tail[16] = {0};
    // n counts the fields read before the first mismatch: 3 for a date alone, 6 for date and time,
    // 7 with a suffix. The width of 15 leaves room for the terminator in tail.
    int n = std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%15s", &y, &mo, &d, &h, &mi, &sec, tail);
    if (n < 3) return false;
    // A bare date must be exactly ten characters, so "2024-01-05x" is refused.
    if (n == 3 && s.size() != 10) return false;
    if (n > 3 && n < 6) return false;
    std::string t = tail;
    // Only UTC is accepted: "+02:00" or fractional seconds are refused, not silently dropped.
    if (!(t.empty() || t == "Z" || t == "+00:00")) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 60) return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    // timegm reads the fields as UTC, so the machine's time zone has no influence. out is written
    // only on success.
    time_t tt = timegm(&tm);
    if (tt == static_cast<time_t>(-1)) return false;
    out = std::chrono::system_clock::from_time_t(tt);
    return true;
}

std::string Application::FormatIsoTime(std::chrono::system_clock::time_point t) {
    time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    // Whole seconds only, so a fraction is lost in a round trip through ParseIsoTime.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

bool Application::isHeadless() { return S().headless; }
void Application::SetHeadless(bool h) { S().headless = h; }
// Only raises a flag; the running loop has to poll quitRequested() to stop.
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
void Application::ClearQuit() { S().quit = false; }
std::string Application::version() { return S().version; }
void Application::SetVersion(std::string v) { S().version = std::move(v); }

}  // namespace engine
