/*
 * Turns sprite paths into RGBA pixels and writes pixels out as PNG. Get asks its cache first, then
 * resolves the path to a file and decodes it; when either step fails, the placeholder is cached in
 * place of the image, so callers get pixels in any case. Buffers are tightly packed, four bytes to
 * a pixel.
 */
#include "frontend/Images.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace frontend {

Pixels PlaceholderPixels() {
    Pixels p;
    p.width = p.height = 16;
    p.placeholder = true;
    p.rgba.resize(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Squares of 4 pixels: x=5, y=0 gives 1+0, odd, so black; x=5, y=4 gives 1+1, even, so
            // magenta.
            bool on = ((x / 4) + (y / 4)) % 2 == 0;
            uint8_t* px = &p.rgba[static_cast<size_t>((y * 16 + x) * 4)];
            px[0] = on ? 255 : 0;
            px[1] = 0;
            px[2] = on ? 255 : 0;
            px[3] = 255;
        }
    return p;
}

bool DecodeImageFile(const std::filesystem::path& file, Pixels& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The 4 makes stb_image return RGBA whatever the file holds; `n` merely receives the file's
    // own channel count.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = why ? why : "unreadable";
        return false;
    }
    out.width = w;
    out.height = h;
    out.placeholder = false;
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    // An error in creating the folder isn't reported from here; it shows up as the failed write
    // below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "can't write '" + file.string() + "'";
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> ImageLibrary::Resolve(const std::string& path) {
    if (path.empty()) return std::nullopt;
    for (const char* suffix : {".png", ".jpg"}) {
        // The path as given wins over the one under sprites/, and both are tried as .png before
        // .jpg.
        if (auto f = engine::Resources::Find(path, suffix)) return f;
        if (auto f = engine::Resources::Find("sprites/" + path, suffix)) return f;
    }
    return std::nullopt;
}

std::shared_ptr<const Pixels> ImageLibrary::Get(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    auto px = std::make_shared<Pixels>();
    std::string error;
    if (auto file = Resolve(path)) {
        if (!DecodeImageFile(*file, *px, error)) {
            engine::Log::Warning("Sprite '{}' ({}) can't be read: {}; drawing a placeholder", path, file->string(),
                                 error);
            *px = PlaceholderPixels();
        }
    } else {
        engine::Log::Warning("Sprite '{}' not found under content/ or content/sprites/; drawing a placeholder", path);
        *px = PlaceholderPixels();
    }
    // The key is the path as asked for, so two spellings of one file are decoded and kept
    // separately.
    cache_.emplace(path, px);
    return px;
}

void ImageLibrary::Drop(const std::string& path) {
    // Drops just the cache's reference; anyone still holding the shared pointer keeps the pixels.
    if (auto it = cache_.find(path); it != cache_.end() && !it->second->placeholder) cache_.erase(it);
}

}  // namespace frontend
