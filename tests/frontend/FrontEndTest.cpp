#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/camera/Camera.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UISystem.h"
#include "frontend/AdOverlay.h"
#include "frontend/FrontEnd.h"

using engine::GameObject;

namespace {

class PauseRecorder : public engine::Component {
public:
    std::vector<bool> pauses;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// The window drawn off screen (SDL's own driver), so it runs in-process anywhere GL does.
struct Window {
    engine::Engine engine;
    frontend::FrontEnd window;
    bool open = false;
    std::string error;
    explicit Window(bool allowOffscreen = true) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Resources::SetRoot(std::string(TY_SOURCE_DIR) + "/content");
        frontend::WindowOptions o;
        o.vsync = false;
        o.pace = false;
        o.allowOffscreen = allowOffscreen;
        open = window.Open(engine, o, error);
    }
    void Frame(bool capture = false) {
        ASSERT_TRUE(window.Poll().has_value());
        engine.Step(1.0f / 60.0f);
        window.Present(capture);
    }
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
};

}  // namespace

TEST(FrontEndTest, PlayersWithoutADisplayAreToldSo) {
    Window w(false);
    EXPECT_FALSE(w.open);
    EXPECT_NE(w.error.find("no display"), std::string::npos) << w.error;
}

// Opening sets up the engine for the window: its screen, the desktop services (the simulated
// video, the mixer); each frame draws what the engine holds; closing gives the audio back.
TEST(FrontEndTest, TheWindowDrawsTheEngineAndOwnsTheScreenWhileAVideoShows) {
    Window w;
    if (!w.open) GTEST_SKIP() << "no off-screen GL here: " << w.error;
    EXPECT_EQ(engine::UISystem::Get().screenSize(), engine::Vector2(540, 960));
    EXPECT_EQ(engine::Cameras::Get().displayWidth(), 540);
    ASSERT_NE(engine::Platform().simulatedAds(), nullptr);
    EXPECT_EQ(engine::Platform().headlessAudio(), nullptr);

    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -5});
    cam->AddComponent<engine::Camera>()->backgroundColor = {0, 0, 1, 1};
    GameObject* canvas = engine::ui::CreateRect("Canvas", nullptr);
    canvas->AddComponent<engine::Canvas>();
    GameObject* panel = engine::ui::CreateRect("Panel", canvas->transform(), {200, 200});
    auto& r = panel->transform()->rect();
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    panel->AddComponent<engine::Image>()->color = {1, 0, 0, 1};
    auto* pauses = GameObject::Create("Saver")->AddComponent<PauseRecorder>();

    w.Frame(true);
    ASSERT_TRUE(w.window.hasCapture());
    const auto& px = w.window.capturePixels();
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 540 + static_cast<size_t>(x)) * 4]; };
    EXPECT_EQ(at(20, 960 - 20)[0], 255);  // the panel, bottom left
    EXPECT_EQ(at(270, 100)[2], 255);      // the camera's blue
    EXPECT_EQ(w.window.stats().uiImages, 1);

    // Focus loss and return are the application pause (the game saves on it).
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Window::Push(focus);
    w.Frame();
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Window::Push(focus);
    w.Frame();
    EXPECT_EQ(pauses->pauses, (std::vector<bool>{true, false}));

    // A video takes the pointer: a click on its close button ends it and the game never sees it.
    engine::Platform().ads().Show("DOUBLE_REWARD");
    w.Frame();
    w.Frame();
    ASSERT_TRUE(engine::Platform().simulatedAds()->overlay().visible);
    frontend::AdOverlayLayout l = frontend::LayoutAdOverlay(540, 960);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = static_cast<int>((l.close.x0 + l.close.x1) / 2);
    click.button.y = static_cast<int>((l.close.y0 + l.close.y1) / 2);
    Window::Push(click);
    w.Frame();
    EXPECT_FALSE(w.engine.input().GetMouseButton(0));
    w.Frame();
    EXPECT_FALSE(engine::Platform().ads().IsShowing());

    // A frame is shown once the next one is drawn; a captured frame is the one just drawn.
    auto* camera = cam->GetComponent<engine::Camera>();
    for (const engine::Color c : {engine::Color(0, 1, 0, 1), engine::Color(1, 1, 0, 1)}) {
        camera->backgroundColor = c;
        w.Frame();
    }
    camera->backgroundColor = {0, 1, 1, 1};
    w.Frame(true);
    EXPECT_EQ(at(270, 100)[0], 0);
    EXPECT_EQ(at(270, 100)[1], 255);
    EXPECT_EQ(at(270, 100)[2], 255);
    w.window.Present(false);  // nothing drawn since: nothing more to show, and no harm

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Window::Push(quit);
    EXPECT_FALSE(w.window.Poll().has_value());
    w.window.Close();
    EXPECT_NE(engine::Platform().headlessAudio(), nullptr);
}
