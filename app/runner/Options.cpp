/*
 * Turns the command-line words into an Options struct, or into one message for the user.
 * ParseOptions walks the words once from left to right, while small strict parsers turn text into
 * numbers and each option checks its own range. Checks on combinations wait until the walk is
 * over, so the order of the options doesn't matter to them. The struct passed in supplies the
 * defaults: a field changes only when its option appears, and a repeated option overwrites the
 * earlier value.
 */
#include "app/runner/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Application.h"

namespace app {
namespace {
// Succeeds only if the whole string is used up: "12" gives 12, while "12a" and "1.5" stop early
// and fail. strtol signals overflow through errno and doesn't reset it on success, so it is
// cleared first. A minus sign passes, so callers check the range. On failure out keeps its old
// value.
bool ParseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}
// strtod also reads "inf" and "nan", which a range test such as s < 0 would let through, so only
// finite results pass.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}
// "540x960" -> 540, 960.
bool ParseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    long a = 0, b = 0;
    // The split is at the first 'x'. A second one stays in the right half and makes ParseLong
    // fail, as an empty half does: "540x960x2" and "540x" are both refused.
    if (x == std::string::npos || !ParseLong(s.substr(0, x), a) || !ParseLong(s.substr(x + 1), b)) return false;
    // Tested while the values are still long, so the casts to int can't cut them. w and h are
    // written only when both halves have passed.
    if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}
}  // namespace

// The defaults quoted in this text are typed by hand, while the values themselves are set in
// Options.h; change both together.
std::string UsageText() {
    return "Usage: timberyard [options]\n"
           "  (no options)        play in a window\n"
           "  --headless          run without a window\n"
           "  --scene NAME        start in this scene (default: the first of the build list)\n"
           "  --frames N          run N frames, then exit\n"
           "  --seconds S         run S seconds of game time, then exit\n"
           "  --dt S              seconds per frame of headless and screenshot runs (default 1/60)\n"
           "  --seed N            random seed (default 12345)\n"
           "  --clock ISO-TIME    fixed wall clock at start, e.g. 2026-12-26T09:00:00Z\n"
           "  --data-dir DIR      where saves, preferences and logs live\n"
           "  --content-dir DIR   game content folder\n"
           "  --script FILE       headless: JSON input script\n"
           "  --log-level LEVEL   what the log file keeps: debug, info, warning or error (default info);\n"
           "                      the console shows warnings and errors only\n"
           "  --screenshot FILE   window: write the last frame as PNG and exit (after --frames N, default 60)\n"
           "  --window WxH        window size in points (default 540x960)\n"
           "  --fullscreen        start full screen (F11 or Alt+Enter toggles)\n"
           "  --no-vsync          don't wait for the display's refresh\n"
           "  --offline           play as without a network: no videos (\"Ad is not ready!\")\n"
           "  --check-content     load every scene and prefab, check the configuration, list every problem\n"
           "  --help, --version\n";
}

// When this returns false, the options before the bad one may already have been stored in o, so a
// caller can't take it as untouched.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) -> bool {
            // A next word that starts with "--" is taken as another option, so "--scene
            // --headless" fails instead of naming a scene. A single dash passes: "--frames -5"
            // gets as far as the range check and its own message.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "option " + a + " needs a value";
                return false;
            }
            // Moves i on to the value, so that the loop doesn't read it again as an option.
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--check-content") o.checkContent = true;
        else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--frames") {
            long n;
            if (!value(v)) return false;
            if (!ParseLong(v, n) || n < 0) {
                error = "--frames: '" + v + "' is not a whole number of frames (0 or more)";
                return false;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return false;
            if (!ParseDouble(v, s) || s < 0) {
                error = "--seconds: '" + v + "' is not a number of seconds (0 or more)";
                return false;
            }
            o.seconds = s;
        } else if (a == "--dt") {
            double s;
            if (!value(v)) return false;
            if (!ParseDouble(v, s) || s <= 0 || s > 1) {
                error = "--dt: '" + v + "' must be a number of seconds above 0 and at most 1";
                return false;
            }
            o.dt = s;
        } else if (a == "--seed") {
            long n;
            if (!value(v)) return false;
            if (!ParseLong(v, n) || n < 0) {
                error = "--seed: '" + v + "' is not a whole number (0 or more)";
                return false;
            }
            // n can't be negative here; a negative one would wrap round to a huge seed.
            o.seed = static_cast<unsigned long long>(n);
        } else if (a == "--clock") {
            if (!value(o.clock)) return false;
            std::chrono::system_clock::time_point t;
            // The parsed time is dropped: this only tests the text, and o.clock keeps the string.
            if (!engine::Application::ParseIsoTime(o.clock, t)) {
                error = "--clock: '" + o.clock + "' is not an ISO time like 2026-12-26T09:00:00Z";
                return false;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--content-dir") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return false;
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return false;
            if (o.logLevel != "debug" && o.logLevel != "info" && o.logLevel != "warning" && o.logLevel != "error") {
                error = "--log-level: '" + o.logLevel + "' is not one of debug, info, warning, error";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--window") {
            if (!value(v)) return false;
            if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
                error = "--window: '" + v + "' is not a size like 540x960 (64 to 16384 each way)";
                return false;
            }
        } else if (a == "--online") {
            o.online = true;  // the default; kept for the scripts that say it
        } else if (a == "--offline") {
            o.online = false;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Tests whether the options were given, not their values, so "--frames 0 --seconds 5" is a
    // conflict too.
    if (o.frames && o.seconds) {
        error = "--frames and --seconds can't be used together";
        return false;
    }
    if (o.headless && !o.screenshot.empty()) {
        error = "--screenshot needs the window; drop --headless";
        return false;
    }
    return true;
}

}  // namespace app
