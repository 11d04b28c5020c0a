/*
 * Sends each log line to stderr if its level is high enough, to the log file if one is open, and
 * to every registered sink. All of this shares one process-wide state. LogCapture registers a sink
 * for its own lifetime and can silence the console meanwhile, restoring the earlier level when
 * destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
    LogLevel console = LogLevel::Info;
    std::FILE* file = nullptr;
    std::map<int, Log::Sink> sinks;
    int next = 1;
};

LogState& State() {
    // Created on first use, so logging also works from static initialisers elsewhere.
    static LogState s;
    return s;
}

const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "[debug] ";
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warn] ";
        case LogLevel::Error: return "[error] ";
        case LogLevel::Off: return "";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    LogLine line{level, std::string(text)};
    if (level >= s.console) {
        // The explicit length is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
        // Flushed per line so that the latest lines reach the file even if the process then
        // crashes.
        std::fflush(s.file);
    }
    // Copy: a sink may remove itself.
    auto sinks = s.sinks;
    // A sink added during this loop first sees the next line; one removed during it may still get
    // this one.
    for (auto& [id, sink] : sinks) sink(line);
}

void Log::SetConsoleLevel(LogLevel level) { State().console = level; }
LogLevel Log::ConsoleLevel() { return State().console; }

bool Log::SetFile(const std::string& path) {
    auto& s = State();
    if (s.file) {
        std::fclose(s.file);
        // Cleared before the new open, so the error below can't be written to a closed file.
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) {
        Error("Log: cannot open log file '{}'", path);
        return false;
    }
    return true;
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    // Tokens start at 1 and are not reused after removal.
    int id = s.next++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int token) { State().sinks.erase(token); }

LogCapture::LogCapture(bool quiet) : oldConsole_(Log::ConsoleLevel()), quiet_(quiet) {
    // The sink holds this object's address, which is why LogCapture can't be copied.
    token_ = Log::AddSink([this](const LogLine& l) { lines_.push_back(l); });
    if (quiet_) Log::SetConsoleLevel(LogLevel::Off);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(token_);
    // Nested quiet captures must end in reverse order, or an inner one's saved level would win.
    if (quiet_) Log::SetConsoleLevel(oldConsole_);
}

bool LogCapture::Contains(std::string_view needle, LogLevel atLeast) const {
    for (auto& l : lines_)
        if (l.level >= atLeast && l.text.find(needle) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(std::string_view needle) const {
    size_t n = 0;
    // Counts matching lines, not occurrences: a line with the text twice adds one.
    for (auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
