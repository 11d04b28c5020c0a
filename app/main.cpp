#include <iostream>

#include "app/runner/Runner.h"

#ifdef TY_HAVE_FRONTEND
#include <dlfcn.h>

#include "frontend/FrontEnd.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TY_ASAN 1
#endif

#ifdef TY_ASAN
// The GL driver and the desktop bus keep some allocations until the process ends: left out of
// the leak report, so a sanitizer build's window run ends with 0. Our own code stays checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libEGL\nleak:libGLX\nleak:libGL.so\nleak:libglapi\nleak:libgallium\n"
           "leak:libLLVM\nleak:libdbus\n";
}

namespace {
// Unloaded libraries can't be named in the report: keep the driver's loaded to the end.
const bool kDriverStaysLoaded = [] {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libGL.so.1", "libglapi.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    return true;
}();
}  // namespace
#endif

int main(int argc, char** argv) {
    frontend::FrontEnd window;
    app::WindowHooks hooks;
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
        bool ok = o.screenshot.empty() || window.WriteCapture(o.screenshot, error);
        window.Close();
        return ok;
    };
    return app::Main(argc, argv, std::cout, std::cerr, &hooks);
}
#else
int main(int argc, char** argv) { return app::Main(argc, argv, std::cout, std::cerr); }
#endif
