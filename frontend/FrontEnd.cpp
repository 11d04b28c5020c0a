/*
 * Opens an SDL window with an OpenGL 3.3 context and ties it to the engine: events go in as input
 * and pauses, and the 3D scene, UI and sound come out. A frame runs from Poll through the engine's
 * Render phase, which calls Draw, to Present. Without a capture Present only queues the frame, and
 * the next Draw swaps it in while preparing its own. Open builds everything in dependency order,
 * and Release, shared by Close and Open's later failure paths, takes it down again.
 */
#include "frontend/FrontEnd.h"

#include <SDL.h>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UISystem.h"
#include "frontend/AdOverlay.h"
#include "frontend/Fonts.h"
#include "frontend/Gl.h"
#include "frontend/InputBridge.h"
#include "frontend/MixerAudio.h"
#include "frontend/Renderer3D.h"
#include "frontend/Textures.h"
#include "frontend/UIPainter.h"

namespace frontend {
namespace {

using Clock = std::chrono::steady_clock;

// Lets the UI painter use the same texture cache as the 3D renderer. The GL texture name itself
// travels inside ImTextureID, so nothing is allocated or owned here.
class GlSprites final : public SpriteSource {
public:
    explicit GlSprites(TextureCache& cache) : cache_(cache) {}
    ImTextureID Sprite(const std::string& path, int& w, int& h) override {
        const Texture& t = cache_.Get(path, false);
        w = t.width;
        h = t.height;
        return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.id));
    }

private:
    TextureCache& cache_;
};

// The controller rumble used by the haptics form; it outlives the window, so it holds the
// controller through this and finds it gone after Close.
struct RumbleTarget {
    // Null while no controller is open. Poll opens and closes it as devices come and go, and
    // Release closes it at the end.
    SDL_GameController* controller = nullptr;
};

}  // namespace

// The order of the fields matters: textures comes before the renderer and sprites, and sprites and
// fonts before the painter, because the later ones are constructed with references to the earlier
// ones.
struct FrontEnd::Impl {
    engine::Engine* engine = nullptr;
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ImGuiContext* imgui = nullptr;
    bool imguiGl = false;
    bool controllers = false;
    TextureCache textures;
    Renderer3D renderer{textures};
    Fonts fonts;
    GlSprites sprites{textures};
    UIPainter painter{sprites, fonts};
    InputBridge input;
    std::shared_ptr<RumbleTarget> rumble = std::make_shared<RumbleTarget>();
    int system = 0;
    // Window sizes are in the units of SDL's mouse events, pixel sizes in those of the GL
    // drawable. They differ on high-density screens, so positions must be converted between them.
    int windowW = 0, windowH = 0, pixelW = 0, pixelH = 0;
    // pauseSent is the last state told to the engine; the other two are the separate reasons for a
    // pause.
    bool minimized = false, focusLost = false, pauseSent = false;
    bool fullscreen = false;
    bool screenshotKey = false;
    bool drawn = false;  // a frame was drawn since the last Present
    bool swapPending = false;  // a frame was presented but is still to be shown
    Clock::time_point lastFrame{};
    float lastDelta = 1.0f / 60.0f;
    // RGBA rows from the top down with alpha at 255. Stays until the next capture replaces it.
    std::vector<uint8_t> capture;
    int captureW = 0, captureH = 0;
    FrameStats stats;

    void UpdateViewport();
    void Draw();
    void ShowPending();
    void SetAppPaused(bool paused);
    void Pace();
    bool HandleOverlayPress(float x, float y);
    void SaveKeyScreenshot();
    void ShrinkFontTexture(ImGuiIO& io);
    void Release();
};

// Passes a changed size on to input, UI and cameras. One resize can raise several SDL events, and
// the comparison lets only the first do the work. A 540 x 960 window with 1080 x 1920 pixels has
// scale 2, so its fallback dpi is 192.
void FrontEnd::Impl::UpdateViewport() {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    if (pw <= 0 || ph <= 0) return;  // minimised
    if (w == windowW && h == windowH && pw == pixelW && ph == pixelH) return;
    windowW = w;
    windowH = h;
    pixelW = pw;
    pixelH = ph;
    input.SetViewport(w, h, pw, ph);
    float scale = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1;
    float dpi = 96 * scale;
    float ddpi = 0;
    // A display's own figure is used only if it is plausible: 110 at scale 2 gives 220, while a
    // reported 0 keeps the fallback.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 && ddpi >= 50 && ddpi <= 600)
        dpi = ddpi * scale;
    engine::UISystem::Get().SetScreen(pw, ph, dpi, scale);
    engine::Cameras::Get().SetDisplaySize(pw, ph);
}

// Only changes get through, so minimising a window that also loses focus sends one pause, not two.
void FrontEnd::Impl::SetAppPaused(bool paused) {
    if (paused == pauseSent) return;
    pauseSent = paused;
    engine->SendApplicationPause(paused);
}

// Waits until one period after the previous Poll, so the time the frame's work took is already
// counted. At a target of 60 the period is 16.7 ms; minimised it is 100 ms; a target of zero or
// less means no wait. A late frame goes straight on, and lost time isn't caught up.
void FrontEnd::Impl::Pace() {
    if (!options.pace) return;
    int target = engine->time().targetFrameRate;
    double period = minimized ? 0.1 : target > 0 ? 1.0 / target : 0;
    if (period <= 0) return;
    auto due = lastFrame + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    // Sleep most of the wait, spin the last bit: sleeps overshoot by a millisecond or so.
    for (auto now = Clock::now(); now < due; now = Clock::now()) {
        auto left = due - now;
        // With 10 ms left it sleeps 9 and checks the clock again.
        if (left > std::chrono::milliseconds(2)) std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
    }
}

// Takes window coordinates and returns true whenever the overlay is visible, even if the press
// misses the button or the button is still disabled; the callers then keep the press from the
// game. With 540 window units over 1080 pixels, x = 480 becomes 960, inside the close box's
// 910..1020.
bool FrontEnd::Impl::HandleOverlayPress(float x, float y) {
    auto* ads = engine->TryService<engine::PlatformServices>();
    auto* sim = ads ? ads->simulatedAds() : nullptr;
    if (!sim || !sim->overlay().visible) return false;
    float sx = windowW > 0 ? static_cast<float>(pixelW) / static_cast<float>(windowW) : 1;
    float sy = windowH > 0 ? static_cast<float>(pixelH) / static_cast<float>(windowH) : 1;
    AdOverlayLayout l = LayoutAdOverlay(pixelW, pixelH);
    if (sim->overlay().closeEnabled && l.close.Contains(x * sx, y * sy)) sim->PressClose();
    return true;
}

// Swaps at most once per queued frame, so Draw and Present can both call it without checking.
void FrontEnd::Impl::ShowPending() {
    if (!swapPending) return;
    swapPending = false;
    SDL_GL_SwapWindow(window);
}

void FrontEnd::Impl::Draw() {
    // With nowhere to draw, a queued frame is still shown. drawn stays untouched, so Present has
    // nothing new to queue.
    if (minimized || pixelW <= 0 || pixelH <= 0) {
        ShowPending();
        return;
    }
    engine::Camera* camera = engine::Camera::main();
    // Without a main camera the last one listed is used. With none at all the pointer stays null
    // and is passed on like that.
    if (!camera) {
        auto all = engine::Camera::allCameras();
        if (!all.empty()) camera = all.back();
    }
    // The last frame is shown once this one's CPU work is done, so the rasterizer's threads
    // finish it meanwhile.
    renderer.Render(*engine, camera, pixelW, pixelH, [this] { ShowPending(); });
    drawn = true;

    ImGuiIO& io = ImGui::GetIO();
    // ImGui works directly in drawable pixels, the same units as the UI system's screen size, so
    // the framebuffer scale stays 1.
    io.DisplaySize = ImVec2(static_cast<float>(pixelW), static_cast<float>(pixelH));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui needs a positive time step, and two polls close together could measure zero.
    io.DeltaTime = std::max(lastDelta, 1e-4f);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    painter.ResetStats();
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    painter.PaintTextMeshes(*engine, back, pixelW, pixelH, camera);
    painter.PaintCanvases(*engine, back, pixelW, pixelH, camera);
    // The foreground list is drawn after the background list, which puts the overlay on top of
    // text meshes and canvases alike.
    if (auto* p = engine->TryService<engine::PlatformServices>())
        if (auto* sim = p->simulatedAds())
            PaintAdOverlay(ImGui::GetForegroundDrawList(), sim->overlay(), fonts, pixelW, pixelH);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The 32-bit pixels exist only after the backend has made its font texture, so this runs on
    // the first frame and again only if that texture is rebuilt.
    if (io.Fonts->TexPixelsRGBA32) ShrinkFontTexture(io);

    const RenderStats& r = renderer.stats();
    // Filled by position: the values must stay in the order of FrameStats' fields.
    stats = {r.renderers,
             r.instances,
             r.culled,
             r.batches,
             renderer.colorStats().triangles,
             renderer.shadowStats().triangles,
             painter.stats().images,
             painter.stats().texts,
             renderer.colorStats().draws,
             renderer.shadowStats().draws,
             r.shadowInstances,
             renderer.shadowStats().kept,
             r.staticCasters,
             renderer.shadowStats().redrawn};
}

// The UI's font atlas is white with coverage in alpha, but comes as 32-bit pixels: its texture
// gets one 8-bit channel read as (1, 1, 1, coverage) instead, a quarter of the memory and the
// same look, and the atlas's own pixels go. Should the texture be made again, ImGui bakes the
// atlas again from the fonts it keeps.
void FrontEnd::Impl::ShrinkFontTexture(ImGuiIO& io) {
    unsigned char* alpha = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&alpha, &w, &h);
    // The ImGui backend keeps the GL texture name in TexID. Refilling that same texture leaves the
    // ID valid for draw lists.
    const auto tex = static_cast<GLuint>(reinterpret_cast<intptr_t>(io.Fonts->TexID));
    if (alpha && tex && w > 0 && h > 0) {
        gl::BindTexture(GL_TEXTURE_2D, tex);
        // GL assumes rows padded to 4 bytes, which would skew a one-byte image whose width isn't a
        // multiple of 4.
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        engine::Log::Info("Window: font atlas {} x {}, one byte a texel", w, h);
    }
    // Runs even if the upload was skipped. It clears the pointer Draw tests, so the conversion
    // isn't tried again each frame.
    io.Fonts->ClearTexData();
}

// Writes what Present has just read back, so it must follow the capture. A failure is logged and
// the game goes on.
void FrontEnd::Impl::SaveKeyScreenshot() {
    std::time_t t = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", std::localtime(&t));
    auto file = engine::Application::persistentDataPath() / name;
    std::string error;
    if (WritePng(file, captureW, captureH, capture, error)) engine::Log::Info("Screenshot written to {}", file.string());
    else engine::Log::Warning("Screenshot failed: {}", error);
}

// Copes with any stage of a half-finished Open and with repeated calls: each step tests what
// exists, and the fields are reset afterwards. The order is fixed: the Render callback goes first
// so Draw can't run again, then GL objects while their context lives, then the context, and the
// window last.
void FrontEnd::Impl::Release() {
    // The engine may already be gone when the front end is dropped late.
    if (engine && engine::Engine::TryCurrent() != engine) engine = nullptr;
    if (engine && system) engine->RemoveSystem(system);
    system = 0;
    // The engine can outlive the window, so an output that isn't already the headless one is
    // swapped for a silent one.
    if (engine)
        if (auto* p = engine->TryService<engine::PlatformServices>())
            if (!p->headlessAudio()) p->SetAudioOutput(std::make_unique<engine::HeadlessAudioOutput>());
    if (rumble->controller) SDL_GameControllerClose(rumble->controller);
    // The haptics callback tests this pointer, so from here on it reports failure instead of using
    // a closed controller.
    rumble->controller = nullptr;
    if (context) {
        // GL deletes objects in whichever context is current, so this one has to be current before
        // the caches let go.
        SDL_GL_MakeCurrent(window, context);
        textures.Release();
        renderer.Release();
    }
    if (imgui) {
        // The backend frees its GL objects and its data inside the ImGui context, so it has to
        // stop before that context is destroyed.
        if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(imgui);
    }
    imgui = nullptr;
    imguiGl = false;
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    if (window) SDL_DestroyWindow(window);
    // SDL counts subsystem starts, so just what Open started is stopped. If Open failed before it
    // had a window, it has already done this itself and both conditions are false.
    if (window || controllers) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | (controllers ? SDL_INIT_GAMECONTROLLER : 0));
    window = nullptr;
    controllers = false;
    engine = nullptr;
}

FrontEnd::FrontEnd() : impl_(std::make_unique<Impl>()) {}
FrontEnd::~FrontEnd() { Close(); }

bool FrontEnd::isOpen() const { return impl_->window != nullptr; }
int FrontEnd::pixelWidth() const { return impl_->pixelW; }
int FrontEnd::pixelHeight() const { return impl_->pixelH; }
const FrameStats& FrontEnd::stats() const { return impl_->stats; }
bool FrontEnd::hasCapture() const { return !impl_->capture.empty(); }
const std::vector<uint8_t>& FrontEnd::capturePixels() const { return impl_->capture; }

// Empty until a context exists and the GL functions are loaded, since GetString can't be called
// before that.
std::string FrontEnd::rendererName() const {
    if (!impl_->context || !gl::Loaded()) return {};
    const auto* s = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    return s ? s : "";
}

// On failure fills error, undoes the steps already taken and returns false, so it can be called
// again. Until the window exists the cleanup is done by hand; from there Release does it. The
// engine is hooked up only after the last step that can fail.
bool FrontEnd::Open(engine::Engine& engine, const WindowOptions& o, std::string& error) {
    Impl& m = *impl_;
    if (m.window) {
        error = "the window is already open";
        return false;
    }
    m.options = o;
    // Real fingers come as touches only, the mouse as the mouse (the bridge makes it finger 0).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("can't start video: ") + SDL_GetError();
        return false;
    }
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL can start without a display by choosing a driver that shows nothing. That counts as
    // failure unless the caller asked for it.
    if (!o.allowOffscreen && (driver == "offscreen" || driver == "dummy")) {
        error = "no display (DISPLAY is not set; SDL found only its '" + driver + "' video driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Controllers are optional: if this fails the window still opens, and the flag keeps later
    // cleanup from stopping what never started.
    m.controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // GL attributes take effect when the window is created, so they have to be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.fullscreen = o.fullscreen;
    m.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 64),
                                std::max(o.height, 64), flags);
    if (!m.window) {
        error = std::string("can't open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | (m.controllers ? SDL_INIT_GAMECONTROLLER : 0));
        m.controllers = false;
        return false;
    }
    m.engine = &engine;
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        m.Release();
        return false;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    std::string missing;
    if (!gl::Load(missing)) {
        error = "OpenGL lacks " + missing;
        m.Release();
        return false;
    }

    IMGUI_CHECKVERSION();
    m.imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    UIPainter::ConfigureStyle();
    m.painter.SetRoundedPanels(true);
    // The atlas is baked when the backend makes its font texture in the first Draw, so the fonts
    // have to be in it by then.
    m.fonts.Load();
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the UI renderer can't start on this GL";
        m.Release();
        return false;
    }
    m.imguiGl = true;
    // The renderer fills error itself.
    if (!m.renderer.Init(error)) {
        m.Release();
        return false;
    }

    // Gives input, UI and cameras their first size. Until then the pixel size is zero and Draw
    // would skip the frame.
    m.UpdateViewport();
    auto& ui = engine::UISystem::Get();
    // A provider set earlier is kept. This one captures nothing and looks up the main camera on
    // each call, so it follows camera changes and doesn't depend on the window; without a main
    // camera it returns false.
    if (!ui.hasRayProvider())
        ui.SetRayProvider([](engine::Vector2 p, engine::ScreenRay& out) {
            engine::Camera* c = engine::Camera::main();
            if (!c) return false;
            engine::Ray r = c->ScreenPointToRay(p);
            out = {r.origin, r.direction};
            return true;
        });

    auto& platform = engine::Platform();
    // A weak reference, because the platform service may keep the callback longer than this front
    // end exists. Once the target is gone, rumble just returns false.
    std::weak_ptr<RumbleTarget> rumble = m.rumble;
    platform.UseDesktopForms([rumble](float low, float high, int ms) {
        auto target = rumble.lock();
        if (!target || !target->controller) return false;
        // Maps 0..1 to SDL's 16-bit range: 0.5 becomes 32767, and anything outside is clamped
        // first, as converting it to Uint16 could overflow.
        auto level = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
        return SDL_GameControllerRumble(target->controller, level(low), level(high), static_cast<Uint32>(std::max(ms, 0))) == 0;
    });
    if (o.audio) {
        std::string why;
        if (auto mixer = MixerAudioOutput::Open(why)) platform.SetAudioOutput(std::move(mixer));
        else engine::Log::Warning("Audio: {}; the game plays silently", why);
    }

    // The callback holds this object's address, so the object must stay in place until Release
    // removes the system.
    m.system = engine.AddSystem(engine::Phase::Render, [this] { impl_->Draw(); }, 0);
    // Starts the clock here so the first delta doesn't include the time spent opening the window.
    m.lastFrame = Clock::now();
    engine::Log::Info("Window {} x {} ({} x {} pixels) on {}", m.windowW, m.windowH, m.pixelW, m.pixelH,
                      rendererName());
    return true;
}

// Returns the seconds since the previous Poll, or nothing once the window is closed or the user
// quits. The wait comes before the events are read, so the coming frame works with fresh input. A
// quit doesn't cut the loop short: the remaining events are still handled.
std::optional<float> FrontEnd::Poll() {
    Impl& m = *impl_;
    if (!m.window) return std::nullopt;
    m.Pace();
    auto now = Clock::now();
    m.lastDelta = std::chrono::duration<float>(now - m.lastFrame).count();
    m.lastFrame = now;
    engine::InputState& in = m.engine->input();
    m.input.BeginFrame(in);
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: m.UpdateViewport(); break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        m.minimized = true;
                        // Keys and buttons let go while the window is away may never be reported,
                        // so nothing is left held.
                        m.input.ReleaseAll(in);
                        m.SetAppPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        m.minimized = false;
                        m.UpdateViewport();
                        // Resumes only when neither reason for a pause is left: a restored window
                        // without focus waits for FOCUS_GAINED, and a focused but minimised one
                        // waits for this event.
                        if (!m.focusLost) m.SetAppPaused(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        m.focusLost = true;
                        m.input.ReleaseAll(in);
                        m.SetAppPaused(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        m.focusLost = false;
                        if (!m.minimized) m.SetAppPaused(false);
                        break;
                    default: break;
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // Only the first controller is opened; others are ignored while it is connected.
                // Here SDL passes a device index.
                if (!m.rumble->controller) m.rumble->controller = SDL_GameControllerOpen(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // On removal the same field holds an instance ID, not an index, so it is compared
                // with the open controller's ID.
                if (m.rumble->controller &&
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m.rumble->controller)) == e.cdevice.which) {
                    SDL_GameControllerClose(m.rumble->controller);
                    m.rumble->controller = nullptr;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A press the overlay takes never reaches the input bridge. Mouse events SDL makes
                // from touches are left out here, since the finger event itself covers them.
                if (e.button.which != SDL_TOUCH_MOUSEID && m.HandleOverlayPress(static_cast<float>(e.button.x),
                                                                                static_cast<float>(e.button.y)))
                    break;
                m.input.Handle(e, in);
                break;
            case SDL_FINGERDOWN:
                // Finger positions run from 0 to 1 across the window: 0.5 in a 540-wide window is
                // 270, the unit HandleOverlayPress expects.
                if (m.HandleOverlayPress(e.tfinger.x * static_cast<float>(m.windowW),
                                         e.tfinger.y * static_cast<float>(m.windowH)))
                    break;
                m.input.Handle(e, in);
                break;
            case SDL_KEYDOWN:
                // Held keys send repeats, which would flip fullscreen back and forth.
                if (!e.key.repeat) {
                    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                    if (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                        (alt && e.key.keysym.scancode == SDL_SCANCODE_RETURN)) {
                        m.fullscreen = !m.fullscreen;
                        SDL_SetWindowFullscreen(m.window, m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                        m.UpdateViewport();
                    }
                    // Only noted here, because this frame isn't drawn yet; Present takes the
                    // picture.
                    if (e.key.keysym.scancode == SDL_SCANCODE_F12) m.screenshotKey = true;
                }
                m.input.Handle(e, in);
                break;
            default: m.input.Handle(e, in); break;
        }
    }
    auto* p = m.engine->TryService<engine::PlatformServices>();
    auto* sim = p ? p->simulatedAds() : nullptr;
    // Decided after the event loop, so it goes by the overlay's state once this frame's presses
    // have been handled.
    m.input.SetPointerBlocked(sim && sim->overlay().visible, in);
    if (quit) return std::nullopt;
    return m.lastDelta;
}

// Finishes the frame Draw made. If a capture is asked for or F12 was pressed, it reads the pixels
// and swaps at once; otherwise the swap is left to the next Draw.
void FrontEnd::Present(bool capture) {
    Impl& m = *impl_;
    if (!m.window) return;
    m.ShowPending();  // nothing was drawn since: show that frame now
    const bool read = capture || m.screenshotKey;
    if (read && m.pixelW > 0 && m.pixelH > 0 && !m.minimized) {
        int w = m.pixelW, h = m.pixelH;
        std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // Read ahead of this frame's swap, after which the back buffer's contents are undefined.
        gl::ReadBuffer(GL_BACK);
        gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        // GL rows run bottom up; the window has no use for alpha.
        m.capture.resize(raw.size());
        size_t row = static_cast<size_t>(w) * 4;
        // Turns the picture over: with 3 rows, output row 0 comes from GL row 2.
        for (int y = 0; y < h; ++y)
            std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * row], row, &m.capture[static_cast<size_t>(y) * row]);
        // Every fourth byte, from 3 on, is alpha. Left as drawn, it could make parts of the PNG
        // see-through.
        for (size_t i = 3; i < m.capture.size(); i += 4) m.capture[i] = 255;
        m.captureW = w;
        m.captureH = h;
        if (m.screenshotKey) m.SaveKeyScreenshot();
        // Cleared only after a picture was taken, so a key press while minimised waits for the
        // next frame that can be read.
        m.screenshotKey = false;
    }
    if (!m.drawn) return;
    m.drawn = false;
    // Reading the pixels already waited for the GL to finish, so delaying the swap would gain
    // nothing.
    if (read) {
        SDL_GL_SwapWindow(m.window);
        return;
    }
    // Queued, not waited for: the rasterizer starts on it now and the next frame's CPU work
    // (input, the game's step, gathering what to draw) runs alongside; its Draw shows this one.
    gl::Flush();
    m.swapPending = true;
}

// Writes the last captured picture, which may be older than the frame on screen.
bool FrontEnd::WriteCapture(const std::string& file, std::string& error) const {
    if (impl_->capture.empty()) {
        error = "no frame was drawn to capture";
        return false;
    }
    return WritePng(file, impl_->captureW, impl_->captureH, impl_->capture, error);
}

// SDL accepts a null parent, so this also works before Open or after it failed. It blocks until
// the user dismisses the box.
void FrontEnd::ShowError(const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Timberyard", message.c_str(), impl_->window);
}

void FrontEnd::Close() { impl_->Release(); }

}  // namespace frontend
