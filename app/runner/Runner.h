#pragma once
// Boots the engine with the game's content and runs it headless for a number of frames.
#include <iosfwd>

#include "app/runner/Options.h"

namespace app {

enum ExitCode { kOk = 0, kBadArguments = 2, kContentError = 3 };

// Sets up folders, content, clock and seed, loads the first scene and runs the frames.
// Messages for the user go to `out` and `err`.
int Run(const Options& options, std::ostream& out, std::ostream& err);

// Command line entry: parse, then Run.
int Main(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace app
