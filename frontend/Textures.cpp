/*
 * Turns images into GL textures and keeps them in a map keyed by path and wrap mode. Get returns
 * the stored entry, or picks the pixels (plain white, a drawn disc or the image library), has
 * Upload make the texture and stores it. The map then owns the GL name until Release deletes it.
 */
#include "frontend/Textures.h"

#include <algorithm>
#include <cmath>

namespace frontend {
namespace {
Pixels Solid(uint8_t v) {
    Pixels p;
    p.width = p.height = 2;
    p.rgba.assign(16, v);
    return p;
}
Pixels Disc() {
    Pixels p;
    p.width = p.height = 32;
    p.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Samples at texel centres, mapped to -1..1: x = 0 gives -0.969 and x = 31 gives
            // 0.969, so the disc is symmetric.
            float dx = (static_cast<float>(x) + 0.5f) / 16 - 1, dy = (static_cast<float>(y) + 0.5f) / 16 - 1;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* px = &p.rgba[static_cast<size_t>((y * 32 + x) * 4)];
            px[0] = px[1] = px[2] = 255;
            // Doubling keeps the inner half of the radius opaque: distance 0.5 gives 255, 0.75
            // gives 127.
            px[3] = static_cast<uint8_t>(std::min(255.0f, a * 2 * 255));
        }
    return p;
}
}  // namespace

Texture TextureCache::Upload(const Pixels& px, bool repeat, bool mipmaps) {
    Texture t;
    t.width = px.width;
    t.height = px.height;
    t.placeholder = px.placeholder;
    gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The placeholder stays crisp so it reads as "missing" at any size.
    GLint mag = px.placeholder ? GL_NEAREST : GL_LINEAR;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    if (mipmaps && !px.placeholder) {
        gl::GenerateMipmap(GL_TEXTURE_2D);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // GL's default minifying filter expects mipmaps; left in place, a texture with only level
        // 0 would be incomplete.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mag);
    }
    gl::BindTexture(GL_TEXTURE_2D, 0);
    return t;
}

const Texture& TextureCache::Get(const std::string& path, bool repeat) {
    // Wrapping is part of the texture's state, so a path used both ways gets two entries.
    std::string key = repeat ? path + "|repeat" : path;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    Texture t;
    if (path.empty()) t = Upload(Solid(255), repeat, false);
    else if (path == "#particle") t = Upload(Disc(), false, true);
    else {
        t = Upload(*images_.Get(path), repeat, true);
        images_.Drop(path);  // the texture holds it now; a second use (clamped or tiled) decodes again
    }
    // Map nodes don't move, so the returned reference holds until Release.
    return textures_.emplace(key, t).first->second;
}

void TextureCache::Release() {
    if (gl::Loaded())
        for (auto& [k, t] : textures_) gl::DeleteTextures(1, &t.id);
    textures_.clear();
}

}  // namespace frontend
