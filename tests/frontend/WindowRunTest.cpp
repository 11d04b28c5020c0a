#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/Runner.h"
#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"
#include "frontend/Images.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixture = std::string(TY_SOURCE_DIR) + "/tests/frontend/fixtures/content";

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("ty-window-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    static inline int counter = 0;
};

// A window that records what the runner asks of it.
struct FakeWindow {
    std::vector<std::string> calls;
    bool opens = true;
    int closesAfter = -1;  // polls before the player closes it; -1: never
    std::string sceneAtOpen;
    int screenWidthAtLoad = 0;
    app::WindowHooks hooks;
    FakeWindow() {
        hooks.open = [this](engine::Engine& e, const app::Options&, std::string& error) {
            calls.push_back("open");
            sceneAtOpen = e.activeSceneName();
            if (!opens) {
                error = "no display";
                return false;
            }
            engine::UISystem::Get().SetScreen(540, 960);
            return true;
        };
        hooks.poll = [this]() -> std::optional<float> {
            calls.push_back("poll");
            if (closesAfter >= 0 && static_cast<int>(std::count(calls.begin(), calls.end(), "poll")) > closesAfter)
                return std::nullopt;
            return 0.5f;
        };
        hooks.present = [this](bool capture) { calls.push_back(capture ? "present+capture" : "present"); };
        hooks.close = [this](const app::Options&, std::string&) {
            calls.push_back("close");
            return true;
        };
    }
    int Run(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
        args.insert(args.begin(), "timberyard");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream o, e;
        int rc = app::Main(static_cast<int>(argv.size()), argv.data(), o, e, &hooks);
        if (out) *out = o.str();
        if (err) *err = e.str();
        return rc;
    }
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// The window opens before the first scene (so the scene lays out for the real screen), each
// frame polls then presents, a screenshot run captures only its last frame with fixed steps,
// and the window is closed while the engine still lives.
TEST(WindowRunTest, TheRunnerDrivesTheWindowFrameByFrame) {
    TempDir dir;
    FakeWindow w;
    std::string out;
    ASSERT_EQ(w.Run({"--content-dir", kFixture, "--data-dir", dir.path.string(), "--frames", "3", "--screenshot",
                     (dir.path / "shot.png").string()},
                    &out),
              0);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"open", "poll", "present", "poll", "present", "poll", "present+capture",
                                                 "close"}));
    EXPECT_NE(w.sceneAtOpen, "Smoke");
    EXPECT_NE(out.find("Ran 3 frames (0.05 s) ending in scene 'Smoke'"), std::string::npos) << out;
    EXPECT_NE(out.find("Screenshot written to"), std::string::npos) << out;

    // Played by hand: real frame times until the player closes the window.
    FakeWindow played;
    played.closesAfter = 4;
    ASSERT_EQ(played.Run({"--content-dir", kFixture, "--data-dir", dir.path.string()}, &out), 0);
    EXPECT_EQ(std::count(played.calls.begin(), played.calls.end(), "present"), 4);
    EXPECT_EQ(played.calls.back(), "close");
    EXPECT_NE(out.find("Ran 4 frames (2 s)"), std::string::npos) << out;
}

TEST(WindowRunTest, NoWindowSaysHowToPlayHeadless) {
    TempDir dir;
    FakeWindow w;
    w.opens = false;
    std::string err;
    EXPECT_EQ(w.Run({"--content-dir", kFixture, "--data-dir", dir.path.string()}, nullptr, &err), app::kWindowError);
    EXPECT_NE(err.find("can't open the window: no display"), std::string::npos) << err;
    EXPECT_NE(err.find("timberyard --headless"), std::string::npos) << err;
    EXPECT_EQ(w.calls, std::vector<std::string>{"open"});

    FakeWindow headless;
    std::string out;
    EXPECT_EQ(headless.Run({"--headless", "--content-dir", kFixture, "--data-dir", dir.path.string(), "--frames", "2"}, &out), 0);
    EXPECT_TRUE(headless.calls.empty());
    EXPECT_NE(out.find("Ran 2 frames"), std::string::npos);
}

TEST(WindowRunTest, WindowOptionsAreChecked) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--window", "big"}, "--window: 'big'"},
        {{"--window", "10x10"}, "--window: '10x10'"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot needs the window"},
    };
    for (const Case& c : cases) {
        FakeWindow w;
        std::string err;
        EXPECT_EQ(w.Run(c.args, nullptr, &err), app::kBadArguments) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions({"--window", "720x1280", "--fullscreen", "--no-vsync"}, o, error)) << error;
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.vsync);
}

// The real thing under a virtual display: a scene with 3D objects and a canvas, a screenshot
// after a few frames, checked for its size, its content and the UI's colours where its rects are.
TEST(WindowSmokeTest, ScreenshotShowsTheYardAndTheHud) {
#ifndef TY_TIMBERYARD_EXE
    GTEST_SKIP() << "built without the timberyard executable";
#else
    // A virtual X display when there is one; else SDL's off-screen drawing, which screenshot
    // runs accept.
    bool xvfb = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
    std::string display = xvfb ? "xvfb-run -a -s '-screen 0 1280x1024x24' " : "";
    struct Case {
        std::string window;
        int width, height;
    };
    for (const Case& c : {Case{"", 540, 960}, Case{"360x640", 360, 640}}) {
        SCOPED_TRACE(c.window);
        TempDir dir;
        fs::path shot = dir.path / "shot.png", log = dir.path / "out.txt";
        // The GL driver and D-Bus keep allocations to the end of the process, which the leak
        // checker would call leaks; our own code is leak-checked in-process by the other tests.
        std::string cmd = "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + display + "'" +
                          std::string(TY_TIMBERYARD_EXE) + "' --content-dir '" + kFixture + "' --data-dir '" +
                          dir.path.string() + "' --frames 5 --screenshot '" + shot.string() + "'" +
                          (c.window.empty() ? "" : " --window " + c.window) + " > '" + log.string() + "' 2>&1";
        int rc = std::system(cmd.c_str());
        int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        if (code == app::kWindowError && ReadFile(log).find("can't open the window") != std::string::npos)
            GTEST_SKIP() << (xvfb ? "no GL 3.3 under the virtual display:\n"
                                  : "no xvfb-run (scripts/install-deps installs xvfb and Mesa's software GL) and no "
                                    "off-screen GL either:\n")
                         << ReadFile(log);
        ASSERT_EQ(code, 0) << ReadFile(log);

        frontend::Pixels px;
        std::string error;
        ASSERT_TRUE(frontend::DecodeImageFile(shot, px, error)) << error;
        ASSERT_EQ(px.width, c.width);
        ASSERT_EQ(px.height, c.height);
        auto at = [&](int x, int y) { return &px.rgba[(static_cast<size_t>(y) * static_cast<size_t>(px.width) + static_cast<size_t>(x)) * 4]; };
        auto near = [](const uint8_t* p, int r, int g, int b) {
            return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
        };
        float s = static_cast<float>(c.width) / 1080.0f;  // canvas units -> pixels
        auto sx = [&](float units) { return static_cast<int>(units * s); };

        // The panel (#12E0C8) at its corner, clear of its text; the sky (#7FB2E0) above the yard.
        EXPECT_TRUE(near(at(sx(60), sx(60)), 0x12, 0xE0, 0xC8));
        EXPECT_TRUE(near(at(c.width / 2, sx(120)), 0x7F, 0xB2, 0xE0));
        int magenta = 0, crate = 0, colours = 0;
        std::vector<bool> seen(1 << 15);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* p = at(x, y);
                unsigned key = (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
                if (!seen[key]) ++colours, seen[key] = true;
                bool inMissing = std::abs(x - c.width / 2) < sx(80) && y > c.height - sx(220) && y < c.height - sx(60);
                if (inMissing && near(p, 255, 0, 255)) ++magenta;
                if (y > c.height / 3 && y < c.height * 2 / 3 && p[0] > 150 && p[1] < 90 && p[2] < 80) ++crate;
            }
        EXPECT_GT(colours, 40) << "a lit, shaded scene has many colours";
        // The coin (the game's money icon) at its place: gold between its outline and inner ring,
        // the scene showing through beside the round.
        const int coinX = c.width - sx(120), coinY = c.height - sx(140);
        EXPECT_TRUE(near(at(coinX, coinY - sx(54)), 0xF2, 0xB2, 0x33)) << "coin face";
        EXPECT_FALSE(near(at(c.width - sx(198), c.height - sx(218)), 0xF2, 0xB2, 0x33)) << "beside the coin";
        // The broken sprite shows the placeholder checker over about half its rect.
        EXPECT_GT(magenta, sx(160) * sx(160) / 3);
        // The red crate is drawn in the middle of the view.
        EXPECT_GT(crate, sx(60) * sx(60));
        EXPECT_NE(ReadFile(log).find("drawing a placeholder"), std::string::npos);
    }
#endif
}
