#pragma once
// The simulated rewarded video, drawn over everything: a dark screen that says it is a
// simulation, the placement, a countdown and the close button. While it shows, pointer
// input belongs to it and not to the game.
#include "engine/platform/RewardedVideo.h"
#include "frontend/Fonts.h"

namespace frontend {

struct OverlayBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, y down
    bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct AdOverlayLayout {
    OverlayBox panel;
    OverlayBox close;
    OverlayBox bar;  // the countdown bar
    float unit = 1;  // pixels per reference pixel of a 1080 x 1920 screen
};

AdOverlayLayout LayoutAdOverlay(int width, int height);
void PaintAdOverlay(ImDrawList* list, const engine::SimulatedRewardedVideo::Overlay& overlay, Fonts& fonts, int width,
                    int height);

}  // namespace frontend
