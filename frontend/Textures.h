#pragma once
// GL textures of images, by path, made on first use. Needs a current context.
#include <map>
#include <string>

#include "frontend/Gl.h"
#include "frontend/Images.h"

namespace frontend {

struct Texture {
    GLuint id = 0;
    int width = 1;
    int height = 1;
    bool placeholder = false;
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache() { Release(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // "" is plain white; "#particle" a soft disc. `repeat` tiles (materials), else edges clamp (sprites).
    const Texture& Get(const std::string& path, bool repeat = false);
    // Frees every texture; call while the context is still current.
    void Release();
    ImageLibrary& images() { return images_; }

private:
    Texture Upload(const Pixels& px, bool repeat, bool mipmaps);

    ImageLibrary images_;
    std::map<std::string, Texture> textures_;
};

}  // namespace frontend
