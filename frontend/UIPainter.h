#pragma once
// Paints the engine's UI through ImGui draw lists: every enabled canvas in sorting order
// (world-space canvases projected through the camera, then overlays), images plain or
// filled, text, canvas-group alpha and scroll-view clipping; and world-space text meshes.
// Needs only an ImGui context with a built font atlas, no GL.
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/camera/Camera.h"
#include "engine/ui/UISystem.h"
#include "frontend/Fonts.h"

namespace frontend {

// Where sprites come from: a texture for a path, with its pixel size. A missing one gives
// a placeholder texture (the source logs it).
class SpriteSource {
public:
    virtual ~SpriteSource() = default;
    virtual ImTextureID Sprite(const std::string& path, int& width, int& height) = 0;
};

struct UIPaintStats {
    int images = 0;
    int texts = 0;
    int labels = 0;   // text meshes
    int skipped = 0;  // behind the camera, or no camera for a world canvas
};

// One laid-out line of a text block.
struct TextLine {
    const char* begin;
    const char* end;
    float width;
};

// Breaks `text` into lines (pointing into it) no wider than `wrapWidth` pixels (<= 0: only at newlines).
std::vector<TextLine> BreakLines(ImFont* font, float pixelSize, std::string_view text, float wrapWidth);

class UIPainter {
public:
    // Corner radius of plain panels, as a share of the screen height (18 px at 1920).
    static constexpr float kPanelRadius = 18.0f / 1920.0f;
    // The smallest world label, as a share of the screen height (17 px at 960).
    static constexpr float kMinLabelHeight = 17.0f / 960.0f;

    UIPainter(SpriteSource& sprites, Fonts& fonts) : sprites_(sprites), fonts_(fonts) {}

    // Draw-list settings for the current ImGui context: filled shapes without the soft
    // fringe, so rect edges land on whole pixels as the layout placed them.
    static void ConfigureStyle();

    // Canvases of the engine, for a screen of width x height pixels; `camera` projects
    // world-space canvases (without one they're skipped).
    void PaintCanvases(engine::Engine& engine, ImDrawList* list, int width, int height, engine::Camera* camera);
    // Text meshes, far to near.
    void PaintTextMeshes(engine::Engine& engine, ImDrawList* list, int width, int height, engine::Camera* camera);

    // Plain panels and buttons drawn with rounded corners (the game's look); off, every image is
    // its exact quad.
    void SetRoundedPanels(bool on) { roundedPanels_ = on; }

    const UIPaintStats& stats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

private:
    // Corners in ImGui space (y down): bottom left, top left, top right, bottom right.
    struct Quad {
        ImVec2 p[4];
    };
    void PaintImage(ImDrawList* list, const engine::UIDrawItem& item, const Quad& q);
    void PaintText(ImDrawList* list, const engine::UIDrawItem& item, const Quad& q);
    // Fills the box of three successive corners with rounded corners; false when it should stay
    // square (turned, tiny or filling the screen).
    bool RoundedPanel(ImDrawList* list, ImVec2 a, ImVec2 m, ImVec2 b, ImU32 col) const;
    // Lays out and draws a text block in a box (origin top left, axes ux / uy of unit length).
    void DrawTextBlock(ImDrawList* list, ImFont* font, float pixelSize, const std::string& text, int alignment,
                       ImVec2 origin, ImVec2 ux, ImVec2 uy, float boxWidth, float boxHeight, bool wrap, ImU32 color);

    SpriteSource& sprites_;
    Fonts& fonts_;
    std::vector<engine::UIDrawItem> items_;
    UIPaintStats stats_;
    ImVec2 screen_{1080, 1920};
    bool roundedPanels_ = false;
};

}  // namespace frontend
