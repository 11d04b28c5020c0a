#pragma once
// Fonts of content/fonts/ baked into the ImGui atlas at a few pixel sizes; a text picks the
// nearest baked size at or above what it needs, so glyphs are scaled down, not blown up.
#include <set>
#include <string>
#include <vector>

#include <imgui.h>

namespace frontend {

class Fonts {
public:
    static constexpr float kBakedSizes[] = {18, 36, 72};

    // Adds every .ttf under content/fonts/ to the current ImGui context's atlas; with none,
    // ImGui's own font (logged). Call before the atlas is built.
    void Load();
    // `path` as in a Text's font field ("fonts/DejaVuSans", "DejaVuSans" or empty for the default).
    ImFont* Pick(const std::string& path, float pixelSize);
    const std::vector<std::string>& families() const { return names_; }

private:
    struct Family {
        std::string key;  // lower-case file name without extension
        std::vector<ImFont*> sizes;
    };
    const Family* Find(const std::string& path);

    std::vector<Family> families_;
    std::vector<std::string> names_;
    std::set<std::string> warned_;
};

// ImGui colour of an engine colour with its alpha multiplied by `alpha`.
ImU32 ToImColor(float r, float g, float b, float a);

}  // namespace frontend
