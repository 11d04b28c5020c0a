#pragma once
// Images for sprites and material textures: PNG files under content/ (or content/sprites/),
// decoded on first use. A missing or broken one gives a loud placeholder and one log line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    bool placeholder = false;
};

// Magenta and black squares: impossible to mistake for real art.
Pixels PlaceholderPixels();
// Decodes a PNG (or any format stb_image reads) to RGBA; false with `error` set.
bool DecodeImageFile(const std::filesystem::path& file, Pixels& out, std::string& error);
// Writes RGBA rows (top to bottom) as PNG; false with `error` set.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

class ImageLibrary {
public:
    // "UI/Coin", "sprites/UI/Coin" or "UI/Coin.png"; null path when not found.
    static std::optional<std::filesystem::path> Resolve(const std::string& path);
    // The decoded image, or the placeholder when it is missing or unreadable (logged once per path).
    std::shared_ptr<const Pixels> Get(const std::string& path);
    // Lets go of a decoded image once it lives on elsewhere (a texture): it is decoded again if
    // asked for. Placeholders stay, so a missing image still logs once.
    void Drop(const std::string& path);
    size_t size() const { return cache_.size(); }

private:
    std::map<std::string, std::shared_ptr<const Pixels>> cache_;
};

}  // namespace frontend
