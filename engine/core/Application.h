#pragma once
// Process-level settings: data folder, content folder, the wall clock (injectable so headless
// runs are repeatable) and the quit request.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class Application {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static const std::filesystem::path& persistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path p);
    static const std::filesystem::path& contentPath();
    static void SetContentPath(std::filesystem::path p);

    // Wall-clock "now"; the real clock unless replaced.
    static std::chrono::system_clock::time_point Now();
    static void SetClock(Clock c);
    static void ResetClock();
    // "2026-12-26T06:00:00Z" (or without Z / with +00:00) -> time point; false when malformed.
    static bool ParseIsoTime(const std::string& s, std::chrono::system_clock::time_point& out);
    static std::string FormatIsoTime(std::chrono::system_clock::time_point t);

    static bool isHeadless();
    static void SetHeadless(bool h);
    static void Quit();
    static bool quitRequested();
    static void ClearQuit();
    // The first content error met while playing (a scene or the configuration that fails to
    // load); the runner stops on it. Empty while there is none.
    static void ReportContentError(const std::string& message);
    static const std::string& contentError();
    static void ClearContentError();

    static std::string version();
    static void SetVersion(std::string v);
};

}  // namespace engine
