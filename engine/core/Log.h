#pragma once
// Engine debug log: levelled lines to stderr, an optional file, and capture hooks for tests.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void Write(LogLevel level, std::string_view text);

    template <typename... A>
    static void Debug(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
    template <typename... A>
    static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

    // Lines below this level are not printed to stderr (they still reach sinks and the file).
    static void SetConsoleLevel(LogLevel level);
    static LogLevel ConsoleLevel();
    // Opens (appends to) a log file; an empty path closes it.
    static bool SetFile(const std::string& path);

    // Returns a token; pass it to RemoveSink. Sinks see every line.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);
};

// Collects log lines for the lifetime of the object (tests assert exact messages).
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view needle, LogLevel atLeast = LogLevel::Debug) const;
    size_t Count(std::string_view needle) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int token_ = -1;
    LogLevel oldConsole_;
    bool quiet_;
};

}  // namespace engine
