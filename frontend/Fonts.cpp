/*
 * Bakes the content's TTF files into the ImGui atlas at each size of kBakedSizes and finds a font
 * by name and pixel size. Load fills the families; Pick then goes through Find, which compares
 * lower-case file stems and falls back to a default family. A family is kept only with at least
 * one baked size, which Pick relies on.
 */
#include "frontend/Fonts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace frontend {
namespace {
std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for the negative values a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// Cuts at the first dot, so "fonts/DejaVuSans.ttf" and "DejaVuSans" both become "dejavusans".
std::string Stem(const std::string& path) {
    std::string s = path;
    if (auto slash = s.find_last_of('/'); slash != std::string::npos) s = s.substr(slash + 1);
    if (auto dot = s.find('.'); dot != std::string::npos) s = s.substr(0, dot);
    return Lower(s);
}
// Latin with its accents, punctuation, arrows and the currency signs a shop screen shows.
const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Inclusive first and last pairs, closed by 0. ImGui keeps the pointer instead of copying the
// ranges, so the array has to be static.
const ImWchar kRanges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2190, 0x21FF, 0x2200, 0x22FF, 0};
}  // namespace

ImU32 ToImColor(float r, float g, float b, float a) {
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    auto c = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(c(r), c(g), c(b), c(a));
}

void Fonts::Load() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    std::vector<std::filesystem::path> files;
    for (const std::string& f : engine::Resources::List("fonts", ".ttf"))
        if (auto file = engine::Resources::Find(f, ".ttf")) files.push_back(*file);
    // Content without fonts (test fixtures, mods) still gets real letters when the system has them.
    std::error_code ec;
    if (files.empty() && std::filesystem::exists(kSystemFont, ec)) files.push_back(kSystemFont);
    // A fixed order keeps the last-resort default, the first family, the same whatever order the
    // listing had.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        Family fam{Stem(file.filename().string()), {}};
        for (float size : kBakedSizes) {
            ImFontConfig cfg;
            // Large sizes need no oversampling, and it would triple the atlas.
            cfg.OversampleH = size < 30 ? 2 : 1;
            cfg.OversampleV = 1;
            cfg.PixelSnapH = false;
            if (ImFont* font = atlas->AddFontFromFileTTF(file.string().c_str(), size, &cfg, kRanges))
                fam.sizes.push_back(font);
        }
        if (fam.sizes.empty()) {
            engine::Log::Warning("Font '{}' can't be read; skipped", file.string());
            continue;
        }
        names_.push_back(fam.key);
        families_.push_back(std::move(fam));
    }
    if (families_.empty()) {
        engine::Log::Warning("No fonts under content/fonts/ (nor DejaVu on the system); text uses the built-in pixel font");
        families_.push_back({"default", {atlas->AddFontDefault()}});
        names_.push_back("default");
    }
}

const Fonts::Family* Fonts::Find(const std::string& path) {
    if (families_.empty()) return nullptr;
    if (!path.empty()) {
        std::string key = Stem(path);
        for (const Family& f : families_)
            if (f.key == key) return &f;
        // insert reports true only for a new key, so a font that isn't found is logged once, not
        // on each draw.
        if (warned_.insert(key).second) engine::Log::Warning("Font '{}' not found under content/fonts/; using the default", path);
    }
    for (const Family& f : families_)
        if (f.key == "dejavusans") return &f;
    return &families_.front();
}

ImFont* Fonts::Pick(const std::string& path, float pixelSize) {
    const Family* f = Find(path);
    if (!f) return nullptr;
    // Sizes are in rising order, so the first match is the smallest that will do. The 5% slack
    // lets 37 use the 36 font (35.15 is enough), while 40 needs 38 and moves on to 72. Above that
    // the largest is stretched.
    for (ImFont* font : f->sizes)
        if (font->FontSize >= pixelSize * 0.95f) return font;
    return f->sizes.back();
}

}  // namespace frontend
