/*
 * Turns command-line options into one run of the game, or one content check, and an exit code.
 * Main parses the options and picks the path. Run then works in a fixed order: find the data and
 * content folders, prove that saves can be written, open the log, load the input script, and only
 * then build the engine, load a scene and step it in a window or headless. Both loops apply the
 * script before each step and stop on a quit request or a content failure. Settings such as the
 * clock, the quit flag and the content error live in the engine's Application and outlast an
 * engine, so Run clears or resets them.
 */
#include "app/runner/Runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/runner/ContentCheck.h"
#include "app/runner/InputScript.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/Game.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SaveFile.h"

#ifndef TY_VERSION
#define TY_VERSION "0.0.0"
#endif
#ifndef TY_SOURCE_DIR
// FindContent's last resort. The default makes it the current directory when the build defines no
// source folder.
#define TY_SOURCE_DIR "."
#endif

namespace app {
namespace fs = std::filesystem;
namespace {

// The folder of the running program, read from Linux's /proc link, so content beside the program
// is found whatever directory it was started from. If the link can't be read, the current
// directory stands in.
fs::path ExeDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : p.parent_path();
}

// The first match wins: the option, then TY_CONTENT_DIR, then the folders next to the program,
// then the source tree. The first two are returned as given, so a wrong choice is reported by the
// caller instead of being replaced by another folder.
fs::path FindContent(const Options& o) {
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* env = std::getenv("TY_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    // A candidate counts only if it holds a scenes folder, so an unrelated folder named content is
    // passed over. The canonical form takes the ".." out of the share path before it shows up in
    // messages.
    for (fs::path c : {ExeDir() / "content", ExeDir() / "../share/timberyard/content", fs::path(TY_SOURCE_DIR) / "content"})
        if (fs::is_directory(c / "scenes", ec)) return fs::weakly_canonical(c, ec);
    // Returned even when it doesn't exist: callers test the result with is_directory and name this
    // path in their error.
    return fs::path(TY_SOURCE_DIR) / "content";
}

// The option wins, then XDG_DATA_HOME, then the usual place under HOME, then the current
// directory. A variable set to an empty string counts as unset. Nothing is created here; Run does
// that.
fs::path FindDataDir(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "timberyard";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/timberyard";
    return fs::current_path() / "timberyard-data";
}

// Every save goes through this folder, so it must take a file the way the save store writes
// one: create, write, rename, remove. Empty when it does, else what failed.
std::string CheckDataFolder(const fs::path& dir) {
    const fs::path probe = dir / ".timberyard-write-check.tmp";
    const fs::path renamed = dir / ".timberyard-write-check";
    // Reads errno, so it must be called straight after the step that failed, before another system
    // call can change the value.
    auto failed = [](const char* step) { return std::string(step) + " (" + std::strerror(errno) + ")"; };
    // O_TRUNC lets a probe file left by an interrupted start be reused instead of failing the
    // check.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed("can't create a file in it");
    static constexpr char kBytes[] = "timberyard\n";
    // The size less one leaves out the string's closing zero byte. A short write counts as a
    // failure too, since a full disk can accept only part of the data.
    const bool wrote = ::write(fd, kBytes, sizeof kBytes - 1) == static_cast<ssize_t>(sizeof kBytes - 1);
    std::string why = wrote ? "" : failed("can't write a file in it");
    // Some file systems report a failed write only on close. The test on why keeps the first
    // failure's text when both go wrong.
    if (::close(fd) != 0 && why.empty()) why = failed("can't write a file in it");
    if (why.empty() && ::rename(probe.c_str(), renamed.c_str()) != 0) why = failed("can't rename a file in it");
    // After a failed write or rename the file still has its first name, so that is the one to
    // delete.
    if (!why.empty()) {
        ::unlink(probe.c_str());
        return why;
    }
    if (::unlink(renamed.c_str()) != 0) return failed("can't remove a file from it");
    return "";
}

// A save path taken by a folder, a device or a pipe can never be written or read as a save.
std::string CheckSavePath(const fs::path& save) {
    std::error_code ec;
    for (const fs::path& p : {save, fs::path(save.string() + ".bak")}) {
        fs::file_status st = fs::status(p, ec);
        if (ec || !fs::exists(st) || fs::is_regular_file(st)) continue;
        return "the save file '" + p.string() + "' exists but is not a regular file; move it away";
    }
    return "";
}

// The user's side of a start-up problem, in the window: one line of text per sentence part,
// over a dark screen.
bool BuildProblemScene(const std::string& message) {
    auto* root = engine::GameObject::Create("StartupProblem");
    root->transform()->MakeRect();
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->matchWidthOrHeight = 0.5f;
    auto* back = engine::ui::CreateRect("Back", root->transform());
    engine::ui::Stretch(back->transform());
    back->AddComponent<engine::Image>()->color = engine::Color{0.15f, 0.2f, 0.22f, 1};
    // The painter draws one line per text: wrap by words.
    std::vector<std::string> lines{""};
    std::string word;
    // Adds the finished word to the last line, or starts a new line if it would pass 34 bytes.
    // "The game can't start. the data" is 30 long; "folder" would make it 37, so it moves down. A
    // longer word, such as a path, stays whole on a line of its own.
    auto flush = [&] {
        if (word.empty()) return;
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > 34) lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + word;
        word.clear();
    };
    // The added space flushes the last word, which would otherwise be lost.
    for (char ch : message + " ") {
        if (ch == ' ' || ch == '\n') flush();
        else word += ch;
    }
    const float lineHeight = 70;
    // Centres the block of lines around the anchor. Three lines give a top of 105, and the
    // half-line shift puts their middles at 70, 0 and -70.
    const float top = lineHeight * static_cast<float>(lines.size()) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* line = engine::ui::CreateRect("Line" + std::to_string(i), root->transform(), {1000, lineHeight});
        line->transform()->rect().anchoredPosition = {0, top - lineHeight * (static_cast<float>(i) + 0.5f), 0};
        auto* text = line->AddComponent<engine::Text>();
        text->text = lines[i];
        text->fontSize = 44;
        text->color = engine::Color::White();
    }
    return true;
}

// Shows the message until the player closes the window, presses a key or clicks (or the run's
// frame limit is reached), so a player without a terminal learns why the game won't start.
void ShowProblem(engine::Engine& eng, const Options& o, const WindowHooks& window, const std::string& message) {
    eng.RegisterScene("StartupProblem", [message](engine::Scene&, std::string&) { return BuildProblemScene(message); });
    if (!eng.LoadScene("StartupProblem")) return;
    std::optional<long> limit;
    if (o.frames) limit = *o.frames;
    else if (!o.screenshot.empty()) limit = 60;
    for (long f = 0; !limit || f < *limit; ++f) {
        // The measured time is used only to learn that the window was closed; the steps below take
        // the fixed length from the options.
        std::optional<float> dt = window.poll();
        if (!dt) break;
        // Input on frame 0 is ignored because the message hasn't been presented yet at that point.
        if (f > 0 && (eng.input().AnyKeyDown() || eng.input().GetMouseButtonDown(0))) break;
        eng.Step(static_cast<float>(o.dt));
        window.present(limit && f + 1 == *limit);
    }
}

// The run's log file, keeping the lines at or above the chosen level (the console keeps fewer).
class LogFile {
public:
    // Opens for appending, so the log of earlier runs is kept. If that fails, the run goes on
    // without a log file: no sink is added and token_ stays at -1.
    LogFile(const fs::path& path, engine::LogLevel level) : file_(std::fopen(path.c_str(), "a")) {
        if (!file_) {
            engine::Log::Warning("Log: cannot open log file '{}'", path.string());
            return;
        }
        // The sink holds a pointer to this object, which is why copying is deleted. Flushing after
        // each line keeps what was logged if the program dies suddenly.
        token_ = engine::Log::AddSink([this, level](const engine::LogLine& l) {
            if (l.level < level) return;
            std::fprintf(file_, "%s%s\n", Prefix(l.level), l.text.c_str());
            std::fflush(file_);
        });
    }
    // The sink must go before the file is closed, or a later log line would be written to a closed
    // file.
    ~LogFile() {
        if (token_ >= 0) engine::Log::RemoveSink(token_);
        if (file_) std::fclose(file_);
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

private:
    static const char* Prefix(engine::LogLevel l) {
        switch (l) {
            case engine::LogLevel::Debug: return "[debug] ";
            case engine::LogLevel::Info: return "[info] ";
            case engine::LogLevel::Warning: return "[warn] ";
            case engine::LogLevel::Error: return "[error] ";
            case engine::LogLevel::Off: return "";
        }
        return "";
    }
    std::FILE* file_;
    int token_ = -1;
};

// Any other text, "info" included, gives Info.
engine::LogLevel LevelOf(const std::string& s) {
    if (s == "debug") return engine::LogLevel::Debug;
    if (s == "warning") return engine::LogLevel::Warning;
    if (s == "error") return engine::LogLevel::Error;
    return engine::LogLevel::Info;
}

// Reads the list of scene names and hands it to the engine only once all entries have passed, so a
// failure leaves the engine's list untouched. The order matters: a run with no scene chosen loads
// entry 0.
bool LoadBuildList(engine::Engine& e, std::string& error) {
    auto j = engine::Resources::LoadJson("scenes/build", &error);
    if (!j) return false;
    if (!j->is_object() || !(*j)["scenes"].is_array() || (*j)["scenes"].empty()) {
        error = "scenes/build.json: needs a non-empty \"scenes\" list of scene names";
        return false;
    }
    std::vector<std::string> names;
    for (auto& n : (*j)["scenes"]) {
        if (!n.is_string()) {
            error = "scenes/build.json: scene names must be strings";
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    e.SetBuildList(std::move(names));
    return true;
}

// Shipped content that fails while playing (the map after the loader, the configuration)
// would leave the run stuck or playing on zeros: the run stops on it.
bool ContentFailed() { return !engine::Application::contentError().empty(); }

// The window's frame loop: the same script and step as headless, paced by the window.
// Screenshot runs take fixed steps so the picture comes out the same each time.
long RunWindow(engine::Engine& eng, const Options& o, const WindowHooks& window, InputScript& script, double& elapsed) {
    // An explicit frame count beats a duration, and a duration beats the 60 frames of a screenshot
    // run. With none of them the loop has no frame limit.
    std::optional<long> limit;
    if (o.frames) limit = *o.frames;
    else if (o.seconds) limit = static_cast<long>(std::ceil(*o.seconds / o.dt - 1e-9));
    else if (!o.screenshot.empty()) limit = 60;
    bool fixedStep = !o.screenshot.empty();
    long f = 0;
    for (; (!limit || f < *limit) && !engine::Application::quitRequested() && !ContentFailed(); ++f) {
        std::optional<float> dt = window.poll();
        if (!dt) break;
        // The script gets frame numbers counted from 1 and the time before this step, so the first
        // frame is frame 1 at 0 seconds. Its input must be in place before Step reads it. A false
        // result ends the run, and that frame isn't counted.
        if (!script.Apply(eng, f + 1, elapsed)) break;
        float step = fixedStep ? static_cast<float>(o.dt) : *dt;
        eng.Step(step);
        elapsed += step;
        // The screenshot is of the final frame of the run.
        window.present(!o.screenshot.empty() && limit && f + 1 == *limit);
    }
    return f;
}

}  // namespace

// Needs no window and no data folder. Waiting entries go to the normal output and don't affect the
// result; a single problem makes the exit code kContentError.
int CheckContentCommand(const Options& o, std::ostream& out, std::ostream& err) {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    fs::path content = FindContent(o);
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        err << "timberyard: content folder '" << content.string() << "' not found\n";
        return kContentError;
    }
    std::vector<ContentProblem> waiting;
    auto problems = CheckContent(content, &waiting);
    for (auto& w : waiting) out << "waiting: " << w.where << ": " << w.what << "\n";
    for (auto& p : problems) err << p.where << ": " << p.what << "\n";
    if (!problems.empty()) {
        err << "timberyard: " << problems.size() << " content problem(s) in " << content.string() << "\n";
        return kContentError;
    }
    out << "Content OK: " << content.string() << "\n";
    return kOk;
}

int Run(const Options& o, std::ostream& out, std::ostream& err, const WindowHooks* window) {
    const bool windowed = window && !o.headless;
    // The console keeps to what needs the player's eye; the log file keeps the chosen level.
    const engine::LogLevel level = LevelOf(o.logLevel);
    // Picks the stricter of the two levels: with "debug" the console still starts at warnings,
    // with "error" it shows errors only.
    engine::Log::SetConsoleLevel(std::max(level, engine::LogLevel::Warning));
    engine::Application::SetVersion(TY_VERSION);
    // A quit request or content error left by an earlier run in this process would end the frame
    // loop before its first step.
    engine::Application::ClearQuit();
    engine::Application::ClearContentError();

    fs::path data = FindDataDir(o);
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) {
        err << "timberyard: can't create the data folder '" << data.string() << "': " << ec.message() << "\n";
        return kBadArguments;
    }

    fs::path content = FindContent(o);
    if (!fs::is_directory(content, ec)) {
        err << "timberyard: content folder '" << content.string() << "' not found\n";
        return kContentError;
    }
    // Must come before the build list is read, since LoadBuildList goes through Resources.
    engine::Application::SetContentPath(content);
    engine::Resources::SetRoot(content);

    // Checked before anything is written: a folder that takes no save would lose all progress.
    std::string problem = CheckDataFolder(data);
    if (!problem.empty()) {
        problem = "the data folder '" + data.string() + "' can't be used: " + problem +
                  ". Progress could not be saved; choose another folder with --data-dir.";
    } else {
        std::string configError;
        // The configuration is needed this early because PathIn takes it, along with the folder,
        // to give the save's path.
        auto config = GameConfig::Load(&configError);
        if (std::string bad = CheckSavePath(SaveFile::PathIn(data, config.get())); !bad.empty())
            problem = bad + ", or choose another folder with --data-dir.";
    }
    if (!problem.empty()) {
        err << "timberyard: " << problem << "\n";
        if (windowed) {
            // This engine exists only to show the message. The exit code is kBadArguments whether
            // or not the window opens, and the text has already gone to the error stream.
            engine::Engine eng;
            engine::Application::SetHeadless(false);
            std::string windowError;
            if (window->open(eng, o, windowError)) {
                ShowProblem(eng, o, *window, "The game can't start. " + problem);
                std::string closeError;
                if (!window->close(o, closeError)) err << "timberyard: " << closeError << "\n";
            }
        }
        return kBadArguments;
    }

    engine::Application::SetPersistentDataPath(data);
    // Declared outside the engine's block so that it outlives the engine and still records what is
    // logged during shutdown.
    LogFile logFile(data / "timberyard.log", level);
    engine::Log::Info("=== timberyard {} started {} ({}, data folder '{}')", TY_VERSION,
                      engine::Application::FormatIsoTime(std::chrono::system_clock::now()),
                      windowed ? "window" : "headless", data.string());
    engine::Random::Seed(o.seed);

    // Loaded before the engine exists, so a bad script ends the run before a window opens.
    InputScript script;
    if (!o.scriptFile.empty()) {
        std::string error;
        if (!script.Load(o.scriptFile, error)) {
            err << "timberyard: " << error << "\n";
            return kBadArguments;
        }
    }

    int code = kOk;
    {
        engine::Engine eng;
        engine::Application::SetHeadless(!windowed);
        if (!o.clock.empty()) {
            std::chrono::system_clock::time_point start;
            engine::Application::ParseIsoTime(o.clock, start);
            // Repeatable: the clock moves with the game's own unscaled time.
            engine::Engine* ep = &eng;
            // The time is the start plus the engine's unscaled seconds: 90 seconds into the run it
            // reads a minute and a half after the start. The function keeps a pointer to eng, so
            // it must not be called once the engine is gone.
            engine::Application::SetClock([start, ep] {
                auto dt = std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::duration<double>(ep->time().unscaledTime));
                return start + dt;
            });
        } else {
            engine::Application::ResetClock();
        }
        eng.time().fixedDeltaTime = 0.02f;
        engine::InstallContentSceneSource(eng);
        std::string error;
        if (!LoadBuildList(eng, error)) {
            err << "timberyard: content error: " << error << "\n";
            code = kContentError;
        } else {
            game::Install(eng);
            std::string windowError;
            bool windowOpen = windowed && window->open(eng, o, windowError);
            if (o.online) {
                // Answered on this machine, so the simulated videos play; nothing is sent.
                engine::Platform().SetHttpTransport(std::make_unique<engine::ScriptedTransport>());
                engine::Platform().connectivity().SetAddress("local://connectivity");
            }
            bool loaded = false;
            if (windowed && !windowOpen) {
                err << "timberyard: can't open the window: " << windowError << "\n"
                    << "timberyard: without a display, play headless: timberyard --headless --seconds 30\n";
                code = kWindowError;
            } else {
                // LoadScene returns only true or false, so the reason is taken from the log. The
                // loop keeps the last line at error level, and that text is printed below.
                engine::LogCapture capture(false);
                loaded = o.scene.empty() ? eng.LoadScene(0) : eng.LoadScene(o.scene);
                if (!loaded)
                    for (auto& l : capture.Lines())
                        if (l.level >= engine::LogLevel::Error) error = l.text;
            }
            if (code != kOk) {
                // no window: nothing ran
            } else if (!loaded) {
                err << "timberyard: content error: " << error << "\n";
                code = kContentError;
            } else if (windowed) {
                double elapsed = 0;
                long f = RunWindow(eng, o, *window, script, elapsed);
                // Counts as a pause: the game writes its save (not over the last good one
                // when the content failed).
                if (!ContentFailed()) eng.SendApplicationPause(true);
                out << "Ran " << f << " frames (" << elapsed << " s) ending in scene '" << eng.activeSceneName() << "'\n";
            } else {
                long frames = 600;
                // The same rounding as in RunWindow: at a step of 0.02, 1 second is 50 frames and
                // 1.01 seconds is 51. The 1e-9 stops a quotient a hair above 50 from adding a
                // frame.
                if (o.frames) frames = *o.frames;
                else if (o.seconds) frames = static_cast<long>(std::ceil(*o.seconds / o.dt - 1e-9));
                long f = 0;
                double elapsed = 0;
                for (; f < frames && !engine::Application::quitRequested() && !ContentFailed(); ++f) {
                    if (!script.Apply(eng, f + 1, elapsed)) break;
                    eng.Step(static_cast<float>(o.dt));
                    elapsed += o.dt;
                }
                // Counts as a pause: the game writes its save (not over the last good one
                // when the content failed).
                if (!ContentFailed()) eng.SendApplicationPause(true);
                out << "Ran " << f << " frames (" << elapsed << " s) ending in scene '" << eng.activeSceneName() << "'\n";
            }
            // Catches content that failed after the scene had loaded. A failed load has already
            // set code and isn't reported twice.
            if (code == kOk && ContentFailed()) {
                err << "timberyard: content error: " << engine::Application::contentError() << "\n";
                code = kContentError;
                // Only for open-ended play. Runs with a frame count, a duration or a screenshot
                // report on the error stream alone, so no message box holds them up.
                if (windowOpen && window->showError && o.screenshot.empty() && !o.frames && !o.seconds)
                    window->showError("Timberyard cannot go on: " + engine::Application::contentError());
            }
            if (windowOpen) {
                std::string closeError;
                // Closing comes after the pause that saves. Its failure becomes the exit code only
                // if nothing failed earlier, and the screenshot is announced only once close has
                // succeeded.
                if (!window->close(o, closeError)) {
                    err << "timberyard: " << closeError << "\n";
                    if (code == kOk) code = kWindowError;
                } else if (!o.screenshot.empty() && code == kOk) {
                    out << "Screenshot written to " << o.screenshot << "\n";
                }
            }
        }
        // Must run inside this block, while the engine it is given still exists.
        game::Uninstall(eng);
    }
    // Drops the clock function, whose engine pointer is no longer valid after the block above.
    engine::Application::ResetClock();
    return code;
}

// Help and version return before any folder is touched, and the content check comes before the
// window tests, so it works in a build without one.
int Main(int argc, char** argv, std::ostream& out, std::ostream& err, const WindowHooks* window) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    std::string error;
    if (!ParseOptions(args, o, error)) {
        err << "timberyard: " << error << "\n" << UsageText();
        return kBadArguments;
    }
    if (o.help) {
        out << UsageText();
        return kOk;
    }
    if (o.version) {
        out << "timberyard " << TY_VERSION << "\n";
        return kOk;
    }
    if (o.checkContent) return CheckContentCommand(o, out, err);
    // A missing window is fatal only for a screenshot. Otherwise the code below just warns, and
    // Run goes headless because window is null.
    if (!o.screenshot.empty() && !window) {
        err << "timberyard: this build has no window to take a screenshot with\n";
        return kWindowError;
    }
    if (!o.headless && !window) {
        err << "timberyard: this build has no window (configured without the front end); running headless.\n";
    }
    return Run(o, out, err, window);
}

}  // namespace app
