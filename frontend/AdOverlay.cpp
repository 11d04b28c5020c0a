/*
 * Turns a pixel size into the boxes of the simulated video screen and paints that screen into an
 * ImGui draw list. PaintAdOverlay takes its boxes from LayoutAdOverlay, and the press handling in
 * FrontEnd.cpp calls the same function with the same pixel size, so the close button is hit where
 * it is drawn. Nothing is kept between calls: the overlay state passed in decides what shows.
 */
#include "frontend/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

namespace frontend {

AdOverlayLayout LayoutAdOverlay(int width, int height) {
    AdOverlayLayout l;
    float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    // The tighter axis sets the scale, so the design fits either way round: 1080 x 1920 gives 1,
    // while 1920 x 1080 gives min(1.78, 0.5625) = 0.5625 and a margin of about 34 pixels.
    l.unit = std::min(w / 1080.0f, h / 1920.0f);
    float margin = 60 * l.unit;
    l.panel = {margin, h * 0.25f, w - margin, h * 0.75f};
    float c = 110 * l.unit;
    l.close = {w - margin - c, margin, w - margin, margin + c};
    // Hangs from the panel's lower edge: at 1080 x 1920 the panel spans 60..1020 by 480..1440 and
    // the bar 120..960 by 1280..1330.
    l.bar = {l.panel.x0 + 60 * l.unit, l.panel.y1 - 160 * l.unit, l.panel.x1 - 60 * l.unit, l.panel.y1 - 110 * l.unit};
    return l;
}

namespace {
void Centered(ImDrawList* list, Fonts& fonts, float size, float cx, float y, ImU32 col, const std::string& s) {
    ImFont* f = fonts.Pick("", size);
    // Without a loaded font the text is left out and the shapes still appear.
    if (!f) return;
    ImVec2 ext = f->CalcTextSizeA(size, 1e9f, 0, s.c_str());
    list->AddText(f, size, ImVec2(std::round(cx - ext.x / 2), std::round(y)), col, s.c_str());
}
}  // namespace

void PaintAdOverlay(ImDrawList* list, const engine::SimulatedRewardedVideo::Overlay& o, Fonts& fonts, int width,
                    int height) {
    if (!list || !o.visible) return;
    AdOverlayLayout l = LayoutAdOverlay(width, height);
    float u = l.unit;
    list->AddRectFilled({0, 0}, {static_cast<float>(width), static_cast<float>(height)}, IM_COL32(8, 10, 14, 235));
    list->AddRectFilled({l.panel.x0, l.panel.y0}, {l.panel.x1, l.panel.y1}, IM_COL32(34, 40, 52, 255), 28 * u);
    list->AddRect({l.panel.x0, l.panel.y0}, {l.panel.x1, l.panel.y1}, IM_COL32(240, 190, 70, 255), 28 * u, 0, 6 * u);
    float cx = (l.panel.x0 + l.panel.x1) / 2;
    ImU32 white = IM_COL32(245, 245, 245, 255), dim = IM_COL32(170, 175, 185, 255);
    Centered(list, fonts, 64 * u, cx, l.panel.y0 + 70 * u, IM_COL32(240, 190, 70, 255), "SIMULATED VIDEO");
    Centered(list, fonts, 44 * u, cx, l.panel.y0 + 170 * u, white,
             o.highValue ? "High-value rewarded video" : "Rewarded video");
    Centered(list, fonts, 40 * u, cx, l.panel.y0 + 250 * u, dim, "Placement: " + o.placement);
    Centered(list, fonts, 36 * u, cx, l.panel.y0 + 330 * u, dim, "No real ad is shown; nothing leaves this machine.");

    // Rounds up, so 0.2 s left still reads 1 and 0 appears only when no time remains.
    std::string status = o.rewardGranted ? "Reward granted - close to continue"
                                         : fmt::format("Reward in {:.0f} s", std::ceil(std::max(o.remaining, 0.0f)));
    Centered(list, fonts, 52 * u, cx, l.bar.y0 - 110 * u, o.rewardGranted ? IM_COL32(120, 220, 120, 255) : white, status);
    // With 12 of 30 seconds left the bar is 0.6 full. A duration of zero counts as finished, which
    // also avoids the division.
    float share = o.duration > 0 ? std::clamp(1 - o.remaining / o.duration, 0.0f, 1.0f) : 1.0f;
    list->AddRectFilled({l.bar.x0, l.bar.y0}, {l.bar.x1, l.bar.y1}, IM_COL32(60, 66, 80, 255), 25 * u);
    if (share > 0)
        list->AddRectFilled({l.bar.x0, l.bar.y0}, {l.bar.x0 + (l.bar.x1 - l.bar.x0) * share, l.bar.y1},
                            IM_COL32(240, 190, 70, 255), 25 * u);

    ImU32 closeCol = o.closeEnabled ? IM_COL32(230, 230, 230, 255) : IM_COL32(90, 90, 90, 255);
    ImVec2 c0(l.close.x0, l.close.y0), c1(l.close.x1, l.close.y1);
    list->AddRectFilled(c0, c1, IM_COL32(50, 56, 70, 255), 55 * u);
    float pad = 32 * u;
    list->AddLine({c0.x + pad, c0.y + pad}, {c1.x - pad, c1.y - pad}, closeCol, 8 * u);
    list->AddLine({c1.x - pad, c0.y + pad}, {c0.x + pad, c1.y - pad}, closeCol, 8 * u);
}

}  // namespace frontend
