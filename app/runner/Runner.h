#pragma once
// Boots the engine with the game's content and runs it headless for a number of frames.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/runner/Options.h"

namespace engine {
class Engine;
}

namespace app {

enum ExitCode { kOk = 0, kBadArguments = 2, kContentError = 3, kWindowError = 4 };

// The window's side of a run, given by the executable that links the front end (the runner
// itself links no SDL or GL, so tests use it headless).
struct WindowHooks {
    // Before the first scene loads; false with a message when no window can be opened.
    std::function<bool(engine::Engine&, const Options&, std::string& error)> open;
    // Input for the coming frame: the real seconds since the last one, or nothing once the
    // player has closed the window.
    std::function<std::optional<float>()> poll;
    // Shows the frame the engine drew, first keeping its pixels when `capture` (the final
    // frame of a screenshot run).
    std::function<void(bool capture)> present;
    // After the last frame, while the engine still lives (the screenshot is written here);
    // false with a message when that failed.
    std::function<bool(const Options&, std::string& error)> close;
    // Tells the player, in the window, why the run stopped (a content error); may be empty.
    std::function<void(const std::string& message)> showError;
};

// Sets up folders, content, clock and seed, loads the first scene and runs the frames:
// headless, or in the window when `window` is given and --headless isn't.
// Messages for the user go to `out` and `err`.
int Run(const Options& options, std::ostream& out, std::ostream& err, const WindowHooks* window = nullptr);

// --check-content: every problem on `err`, one per line; kContentError when there are any.
int CheckContentCommand(const Options& options, std::ostream& out, std::ostream& err);

// Command line entry: parse, then Run.
int Main(int argc, char** argv, std::ostream& out, std::ostream& err, const WindowHooks* window = nullptr);

}  // namespace app
