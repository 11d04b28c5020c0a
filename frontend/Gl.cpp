/*
 * Defines the function pointers the header declares and fills them by name from the current
 * context, remembering whether the last attempt found them all.
 */
#include "frontend/Gl.h"

#include <SDL.h>

namespace frontend::gl {

#define TY_GL_DEFINE(type, name) type name = nullptr;
TY_GL_FUNCTIONS(TY_GL_DEFINE)
#undef TY_GL_DEFINE

namespace {
bool loaded = false;
}

bool Load(std::string& missing) {
    bool ok = true;
// A miss doesn't stop the loading: later functions are still looked up, while `ok` keeps `missing`
// at the first name.
#define TY_GL_LOAD(type, name)                                                            \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                     \
    if (!name && ok) {                                                                    \
        missing = "gl" #name;                                                             \
        ok = false;                                                                       \
    }
    TY_GL_FUNCTIONS(TY_GL_LOAD)
#undef TY_GL_LOAD
    loaded = ok;
    return ok;
}

bool Loaded() { return loaded; }

}  // namespace frontend::gl
