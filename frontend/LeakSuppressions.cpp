// Linked into every binary that opens a window (the game and the window tests).
#include <dlfcn.h>

#include <initializer_list>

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
