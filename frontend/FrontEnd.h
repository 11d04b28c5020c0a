#pragma once
// The desktop window: SDL2 window and GL 3.3 context, real input into the engine's input
// state, the 3D scene, UI canvases and the simulated video overlay drawn in the engine's
// render phase, SDL_mixer audio and the desktop platform forms, application-pause on
// minimise / focus loss, pacing to the scene's target frame rate, and screenshots.
// The frame loop stays with the caller: Poll, engine.Step, Present.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace frontend {

struct WindowOptions {
    int width = 540;  // points; portrait like the phone it's made for
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    bool pace = true;   // wait out the scene's target frame rate
    bool audio = true;  // open the sound device (silent when there is none)
    // Without a display SDL may fall back to drawing off screen: fine for a screenshot or a
    // benchmark, pointless for a player, who is told there is no display instead.
    bool allowOffscreen = false;
    std::string title = "Timberyard";
};

struct FrameStats {
    int renderers = 0;
    int instances = 0;
    int culled = 0;
    int batches = 0;
    long triangles = 0;        // colour pass
    long shadowTriangles = 0;  // shadow map
    int uiImages = 0;
    int uiTexts = 0;
    int draws = 0;        // colour pass draw calls
    int shadowDraws = 0;  // shadow map draw calls
    int shadowCasters = 0;
    bool shadowKept = false;  // the shadow map was kept from the frame before
    int staticCasters = 0;    // casters of the kept map (light box fixed to the world)
    long shadowRedrawn = 0;   // texels of the kept map drawn again
};

class FrontEnd {
public:
    FrontEnd();
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Opens the window before the first scene loads: sets the engine's screen and display
    // size, installs the desktop platform forms and the mixer, and hooks drawing into the
    // render phase. False with `error` when no window or GL 3.3 context can be had.
    bool Open(engine::Engine& engine, const WindowOptions& options, std::string& error);
    bool isOpen() const;

    // Events into the input state, after waiting for the target frame rate. The real
    // seconds since the last frame, or nothing once the player has closed the window.
    std::optional<float> Poll();
    // Shows what the render phase drew; `capture` first keeps the frame's pixels.
    void Present(bool capture = false);
    // The kept frame as PNG.
    bool WriteCapture(const std::string& file, std::string& error) const;
    bool hasCapture() const;
    // Pixels of the kept frame, rows top to bottom.
    const std::vector<uint8_t>& capturePixels() const;
    int pixelWidth() const;
    int pixelHeight() const;
    const FrameStats& stats() const;
    // GL_RENDERER of the context ("llvmpipe ..." on software GL).
    std::string rendererName() const;

    // A message box over the window, until the player dismisses it.
    void ShowError(const std::string& message);

    // Gives the engine its headless audio back and releases the window.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
