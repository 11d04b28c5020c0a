/*
 * Starts the runner with the process arguments and streams. With TY_HAVE_FRONTEND defined, it also
 * passes hooks that open, poll, draw to and close a window.
 */
#include <iostream>

#include "app/runner/Runner.h"

#ifdef TY_HAVE_FRONTEND
#include "frontend/FrontEnd.h"

int main(int argc, char** argv) {
    frontend::FrontEnd window;
    app::WindowHooks hooks;
    // The hooks hold window by reference, so it must outlive app::Main.
    hooks.open = [&](engine::Engine& engine, const app::Options& o, std::string& error) {
        frontend::WindowOptions w;
        w.width = o.windowWidth;
        w.height = o.windowHeight;
        w.fullscreen = o.fullscreen;
        // A screenshot run goes as fast as it can.
        w.vsync = o.vsync && o.screenshot.empty();
        w.pace = o.screenshot.empty();
        w.allowOffscreen = !o.screenshot.empty();
        return window.Open(engine, w, error);
    };
    hooks.poll = [&] { return window.Poll(); };
    hooks.present = [&](bool capture) { window.Present(capture); };
    hooks.showError = [&](const std::string& message) { window.ShowError(message); };
    hooks.close = [&](const app::Options& o, std::string& error) {
        // The capture is written before the window closes, and a failed write still reaches Close;
        // without a screenshot path nothing is written and the result is true.
        bool ok = o.screenshot.empty() || window.WriteCapture(o.screenshot, error);
        window.Close();
        return ok;
    };
    return app::Main(argc, argv, std::cout, std::cerr, &hooks);
}
#else
int main(int argc, char** argv) { return app::Main(argc, argv, std::cout, std::cerr); }
#endif
