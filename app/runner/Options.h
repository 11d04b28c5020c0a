#pragma once
// Command line of the game.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool checkContent = false;  // load every scene and prefab, validate the configuration, report
    std::string scene;          // empty: build index 0
    std::optional<long> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 60.0;
    unsigned long long seed = 12345;
    std::string clock;          // ISO time; empty: real clock
    std::string dataDir;        // empty: $XDG_DATA_HOME/timberyard
    std::string contentDir;     // empty: found next to the executable or the source tree
    std::string scriptFile;
    std::string logLevel = "info";
    // The connectivity check is answered on this machine (nothing is sent anywhere), so the
    // simulated videos play; --offline plays the game as a phone without a network.
    bool online = true;
    // Window runs.
    std::string screenshot;  // PNG of the last frame; the run then ends
    int windowWidth = 540;
    int windowHeight = 960;
    bool fullscreen = false;
    bool vsync = true;
};

// Fills `out`; on a bad argument returns false with a message for the user.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string UsageText();

}  // namespace app
