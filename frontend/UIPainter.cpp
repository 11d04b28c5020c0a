/*
 * Turns UI draw items and world-space text meshes into ImGui draw commands. Canvas items have
 * their corners brought to screen pixels with y down, then go to the image or the text painter
 * under their clip rectangle. Text meshes are measured on screen, sorted by depth and drawn with
 * an outline. Both kinds of text end in DrawTextBlock, which breaks lines and places them. The
 * statistics add up over calls until ResetStats.
 */
#include "frontend/UIPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"

namespace frontend {
namespace {

using engine::Vector2;
using engine::Vector3;

ImVec2 Add(ImVec2 a, ImVec2 b) { return {a.x + b.x, a.y + b.y}; }
ImVec2 Sub(ImVec2 a, ImVec2 b) { return {a.x - b.x, a.y - b.y}; }
ImVec2 Mul(ImVec2 a, float s) { return {a.x * s, a.y * s}; }
float Len(ImVec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// Steps over one UTF-8 character by skipping continuation bytes (10xxxxxx). From C3 in the pair C3
// A9 it passes A9 too. Needs p before end.
const char* NextChar(const char* p, const char* end) {
    ++p;
    while (p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
    return p;
}

// The point at (u, v) across a quad (0..1, v up), as a parallelogram from its bottom left.
ImVec2 Across(const ImVec2 q[4], float u, float v) {
    // q[2] isn't read, so a quad bent by perspective is drawn as the parallelogram of its other
    // three corners.
    return Add(q[0], Add(Mul(Sub(q[3], q[0]), u), Mul(Sub(q[1], q[0]), v)));
}

// Weighted brightness, alpha ignored: orange (0.95, 0.6, 0.15) gives about 0.65 and counts as
// light.
bool Light(const engine::Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.55f; }

}  // namespace

void UIPainter::ConfigureStyle() {
    ImGuiStyle& style = ImGui::GetStyle();
    style.AntiAliasedFill = false;
    style.AntiAliasedLines = true;
}

// Splits at newlines first, then wraps each piece. The lines point into `text`, which must outlive
// them. Empty text gives one empty line, and "a\n" gives two; no font or a size of zero or less
// gives none.
std::vector<TextLine> BreakLines(ImFont* font, float size, std::string_view text, float wrapWidth) {
    std::vector<TextLine> lines;
    if (!font || size <= 0) return lines;
    // The wrap call takes a scale where measuring takes pixels: size 30 with a font built at 20 is
    // 1.5.
    float scale = size / font->FontSize;
    const char* s = text.data();
    const char* end = s + text.size();
    // Blanks at the end don't count in the width, so they can't push a centred or right-aligned
    // line off its place.
    auto measure = [&](const char* b, const char* e) {
        while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r')) --e;
        return font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
    };
    for (;;) {
        const char* nl = std::find(s, end, '\n');
        const char* p = s;
        // The body runs at least once, so an empty line between two newlines still takes up a row.
        do {
            const char* cut = nl;
            if (wrapWidth > 0 && p < nl && font->CalcTextSizeA(size, FLT_MAX, 0, p, nl).x > wrapWidth) {
                cut = font->CalcWordWrapPositionA(scale, p, nl, wrapWidth);
                if (cut <= p) cut = NextChar(p, nl);  // a box narrower than one letter still shows it
            }
            lines.push_back({p, cut, measure(p, cut)});
            // Blanks at a wrap are dropped so the next line starts on a word; those at the start
            // of a paragraph stay.
            p = cut;
            while (p < nl && (*p == ' ' || *p == '\t')) ++p;
        } while (p < nl);
        if (nl == end) break;
        s = nl + 1;
    }
    return lines;
}

void UIPainter::PaintCanvases(engine::Engine& engine, ImDrawList* list, int width, int height,
                              engine::Camera* camera) {
    auto* ui = engine.TryService<engine::UISystem>();
    if (!ui || !list) return;
    ui->CollectDrawList(items_);
    const float h = static_cast<float>(height);
    // RoundedPanel compares panels with this size, so it must be set before the first item is
    // painted.
    screen_ = {static_cast<float>(width), h};
    for (const engine::UIDrawItem& item : items_) {
        if (!item.graphic || item.alpha <= 0) continue;
        Quad q;
        bool visible = true;
        for (int i = 0; i < 4; ++i) {
            const Vector3& c = item.corners[i];
            if (item.overlay) {
                // Overlay corners are pixels already and only need turning over: at height 960, y
                // = 900 becomes 60.
                q.p[i] = {c.x, h - c.y};
            } else if (camera) {
                Vector3 s = camera->WorldToScreenPoint(c);
                // One corner at or before the near plane drops the whole item, since quads aren't
                // cut at that plane and such a corner has no usable screen position.
                if (s.z <= camera->nearClipPlane) visible = false;
                q.p[i] = {s.x, h - s.y};
            } else {
                visible = false;
            }
        }
        if (!visible) {
            ++stats_.skipped;
            continue;
        }
        // Turning y over swaps the edges: at height 960 a clip from y 100 to 300 becomes 660 to
        // 860. The pushed rectangle is intersected with the one in force.
        if (item.clipped) {
            // Pixels with y up -> ImGui's y down.
            list->PushClipRect({item.clip.min.x, h - item.clip.max().y}, {item.clip.max().x, h - item.clip.min.y}, true);
        }
        if (dynamic_cast<engine::Image*>(item.graphic)) PaintImage(list, item, q);
        else if (dynamic_cast<engine::Text*>(item.graphic)) PaintText(list, item, q);
        // The painters may return early, but they come back here, so each push is matched by its
        // pop.
        if (item.clipped) list->PopClipRect();
    }
    (void)width;
}

// The fill shape comes as points in 0..1 with y up. Four points make a quad; other counts make a
// fan around the first point.
void UIPainter::PaintImage(ImDrawList* list, const engine::UIDrawItem& item, const Quad& q) {
    auto* img = static_cast<engine::Image*>(item.graphic);
    std::vector<Vector2> shape = img->FillShape();
    if (shape.size() < 3) return;
    const engine::Color& c = img->color;
    // Opacity is the draw item's, not the colour's own alpha.
    ImU32 col = ToImColor(c.r, c.g, c.b, item.alpha);
    ImTextureID tex = nullptr;
    int sw = 0, sh = 0;
    if (!img->sprite.empty()) tex = sprites_.Sprite(img->sprite.path, sw, sh);

    // Where the sprite sits inside the rectangle (0..1): all of it, or letterboxed.
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (tex && img->preserveAspect && sw > 0 && sh > 0) {
        float wpx = Len(Sub(q.p[3], q.p[0])), hpx = Len(Sub(q.p[1], q.p[0]));
        if (wpx > 0 && hpx > 0) {
            // A square sprite in a 200 x 100 box has sa = 1 and ra = 2, so k = 0.5 and it spans u
            // 0.25 to 0.75.
            float sa = static_cast<float>(sw) / static_cast<float>(sh), ra = wpx / hpx;
            if (ra > sa) {
                float k = sa / ra;
                u0 = 0.5f - k / 2;
                u1 = 0.5f + k / 2;
            } else {
                float k = ra / sa;
                v0 = 0.5f - k / 2;
                v1 = 0.5f + k / 2;
            }
        }
    }
    // Positions pass through the letterbox but texture coordinates use the raw point, so a partial
    // fill crops the sprite instead of squeezing it.
    auto at = [&](Vector2 n) { return Across(q.p, u0 + (u1 - u0) * n.x, v0 + (v1 - v0) * n.y); };
    auto uv = [](Vector2 n) { return ImVec2(n.x, 1 - n.y); };
    ++stats_.images;

    if (shape.size() == 4) {
        if (tex)
            list->AddImageQuad(tex, at(shape[0]), at(shape[1]), at(shape[2]), at(shape[3]), uv(shape[0]), uv(shape[1]),
                               uv(shape[2]), uv(shape[3]), col);
        else if (!RoundedPanel(list, at(shape[0]), at(shape[1]), at(shape[2]), col))
            list->AddQuadFilled(at(shape[0]), at(shape[1]), at(shape[2]), at(shape[3]), col);
        return;
    }
    // A radial fill: a fan around the centre.
    if (tex) list->PushTextureID(tex);
    // Without a sprite the font atlas stays bound; its white texel leaves the vertex colour
    // unchanged.
    ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    int n = static_cast<int>(shape.size());
    // Must match what is written below: 6 points make 4 triangles, so 12 indices and 6 vertices.
    list->PrimReserve((n - 2) * 3, n);
    // Read after PrimReserve, which may restart the vertex numbering, and before PrimWriteVtx,
    // which advances it.
    auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    for (const Vector2& p : shape) list->PrimWriteVtx(at(p), tex ? uv(p) : white, col);
    for (int i = 1; i + 1 < n; ++i) {
        list->PrimWriteIdx(base);
        list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    if (tex) list->PopTextureID();
}

// Plain panels and buttons get rounded corners, one radius across the screen (a share of the
// short side for small ones); what fills the screen, and anything turned, stays square.
bool UIPainter::RoundedPanel(ImDrawList* list, ImVec2 a, ImVec2 m, ImVec2 b, ImU32 col) const {
    if (!roundedPanels_) return false;
    auto same = [](float x, float y) { return std::abs(x - y) < 0.5f; };
    // Accepts the first side as vertical or horizontal, so a quarter turn still counts as aligned.
    const bool aligned = (same(a.x, m.x) && same(m.y, b.y)) || (same(a.y, m.y) && same(m.x, b.x));
    if (!aligned) return false;
    ImVec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
    float w = hi.x - lo.x, h = hi.y - lo.y;
    // Both sides must nearly fill the screen: a full-width bar still gets rounded.
    if (w >= screen_.x * 0.98f && h >= screen_.y * 0.98f) return false;
    // On a screen 1920 high the cap is 18 px: a 150 px button gets 18, a bar 50 px high gets 11.
    float radius = std::min(0.22f * std::min(w, h), kPanelRadius * screen_.y);
    if (radius < 1.5f) return false;
    // Smoothing is switched on for this one fill, then the list's flags are put back so other
    // shapes keep hard edges.
    ImDrawListFlags flags = list->Flags;
    list->Flags |= ImDrawListFlags_AntiAliasedFill;
    list->AddRectFilled(lo, hi, col, radius);
    list->Flags = flags;
    return true;
}

void UIPainter::PaintText(ImDrawList* list, const engine::UIDrawItem& item, const Quad& q) {
    auto* text = static_cast<engine::Text*>(item.graphic);
    if (text->text.empty()) return;
    engine::ui::Rect local = engine::ui::LocalRect(text->transform());
    float wpx = Len(Sub(q.p[2], q.p[1])), hpx = Len(Sub(q.p[0], q.p[1]));
    // Screen pixels per layout unit, from the height or, for a flat box, the width. A box 110
    // units high drawn 55 px high gives 0.5, so font size 60 becomes 30 px.
    float scale = local.size.y > 1e-4f ? hpx / local.size.y : local.size.x > 1e-4f ? wpx / local.size.x : 0;
    float pixelSize = text->fontSize * scale;
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(pixelSize > 0.5f) || !std::isfinite(pixelSize)) return;
    ImFont* font = fonts_.Pick(text->font.path, pixelSize);
    if (!font) return;
    // Unit axes from the top left corner, along the top edge and down the left one; a side without
    // length falls back to the screen axis rather than divide by zero.
    ImVec2 ux = wpx > 1e-4f ? Mul(Sub(q.p[2], q.p[1]), 1 / wpx) : ImVec2(1, 0);
    ImVec2 uy = hpx > 1e-4f ? Mul(Sub(q.p[0], q.p[1]), 1 / hpx) : ImVec2(0, 1);
    const engine::Color& c = text->color;
    ++stats_.texts;
    // Light type stands over the 3D scene in many places: a drop shadow keeps it readable there.
    if (Light(c)) {
        // Text of 30 px gets a 2 px shadow. It is shifted along the text's own axes, so it turns
        // with the box.
        float d = std::max(1.0f, std::round(pixelSize * 0.07f));
        DrawTextBlock(list, font, pixelSize, text->text, static_cast<int>(text->alignment),
                      Add(q.p[1], Add(Mul(ux, d), Mul(uy, d))), ux, uy, wpx, hpx, true,
                      ToImColor(0.1f, 0.07f, 0.05f, item.alpha * 0.7f));
    }
    DrawTextBlock(list, font, pixelSize, text->text, static_cast<int>(text->alignment), q.p[1], ux, uy, wpx, hpx, true,
                  ToImColor(c.r, c.g, c.b, item.alpha));
}

void UIPainter::DrawTextBlock(ImDrawList* list, ImFont* font, float size, const std::string& text, int alignment,
                              ImVec2 origin, ImVec2 ux, ImVec2 uy, float boxWidth, float boxHeight, bool wrap,
                              ImU32 color) {
    std::vector<TextLine> lines = BreakLines(font, size, text, wrap ? boxWidth : 0);
    if (lines.empty()) return;
    // Alignment counts row by row, three columns each: 5 is row 1, column 2, the middle right.
    int row = std::clamp(alignment / 3, 0, 2), column = std::clamp(alignment % 3, 0, 2);
    float blockHeight = size * static_cast<float>(lines.size());
    // A block taller than its box gives a negative y: centred text spills out evenly at both ends,
    // bottom-aligned text at the top.
    float y = row == 0 ? 0 : row == 1 ? (boxHeight - blockHeight) * 0.5f : boxHeight - blockHeight;
    bool aligned = std::abs(ux.x - 1) < 1e-3f && std::abs(ux.y) < 1e-3f && std::abs(uy.x) < 1e-3f &&
                   std::abs(uy.y - 1) < 1e-3f;
    static const ImVec4 kNoClip(-1e9f, -1e9f, 1e9f, 1e9f);
    for (const TextLine& line : lines) {
        float x = column == 0 ? 0 : column == 1 ? (boxWidth - line.width) * 0.5f : boxWidth - line.width;
        if (aligned) {
            // Whole pixels keep upright glyphs sharp.
            ImVec2 p(std::round(origin.x + x), std::round(origin.y + y));
            list->AddText(font, size, p, color, line.begin, line.end);
        } else {
            // Laid out in the box's own frame, then turned and scaled into place.
            int first = list->VtxBuffer.Size;
            list->AddText(font, size, ImVec2(x, y), color, line.begin, line.end, 0, &kNoClip);
            // Only vertices added by this AddText are moved. With a quarter turn, ux = (0, 1) and
            // uy = (-1, 0), the point (10, 2) lands at origin + (-2, 10).
            for (int i = first; i < list->VtxBuffer.Size; ++i) {
                ImVec2 p = list->VtxBuffer[i].pos;
                list->VtxBuffer[i].pos = Add(origin, Add(Mul(ux, p.x), Mul(uy, p.y)));
            }
        }
        y += size;
    }
}

void UIPainter::PaintTextMeshes(engine::Engine& engine, ImDrawList* list, int width, int height,
                                engine::Camera* camera) {
    if (!list || !camera) return;
    struct Label {
        engine::TextMesh* mesh;
        Vector3 screen;
        float pixelSize;
    };
    std::vector<Label> labels;
    // Height is measured along the camera's up axis, so a label's own rotation doesn't change its
    // size.
    Vector3 up = camera->transform()->up();
    for (engine::TextMesh* t : engine.FindObjectsOfType<engine::TextMesh>()) {
        if (!t->isActiveAndEnabled() || t->text.empty() || t->color.a <= 0) continue;
        Vector3 pos = t->transform()->position();
        Vector3 s = camera->WorldToScreenPoint(pos);
        if (s.z <= camera->nearClipPlane) {
            ++stats_.skipped;
            continue;
        }
        float worldSize = t->size * std::abs(t->transform()->lossyScale().y);
        Vector3 top = camera->WorldToScreenPoint(pos + up * worldSize);
        float px = glm::length(Vector2(top) - Vector2(s));
        // Tests the true size before the minimum is applied, so a label too far away to see
        // vanishes instead of being blown up.
        if (!(px > 0.5f) || !std::isfinite(px)) continue;
        // Counts and prices on machines stay readable on a small screen.
        labels.push_back({t, s, std::max(px, kMinLabelHeight * static_cast<float>(height))});
    }
    // Far labels go first so nearer ones cover them; equal depths have no fixed order.
    std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.screen.z > b.screen.z; });
    const float h = static_cast<float>(height);
    for (const Label& l : labels) {
        ImFont* font = fonts_.Pick("", l.pixelSize);
        if (!font) continue;
        std::vector<TextLine> lines = BreakLines(font, l.pixelSize, l.mesh->text, 0);
        float w = 0;
        for (auto& line : lines) w = std::max(w, line.width);
        float bh = l.pixelSize * static_cast<float>(lines.size());
        // Same row and column numbering as text alignment: anchor 4 centres the block, so one of
        // 100 x 20 px starts 50 px left of the point and 10 px above it.
        int a = static_cast<int>(l.mesh->anchor);
        int row = a / 3, column = a % 3;
        // The anchor names the point of the block that sits on the object.
        ImVec2 origin(l.screen.x - (column == 0 ? 0 : column == 1 ? w * 0.5f : w),
                      h - l.screen.y - (row == 0 ? 0 : row == 1 ? bh * 0.5f : bh));
        const engine::Color& c = l.mesh->color;
        ++stats_.labels;
        // An outline in the opposite tone, so a label reads over sky, grass and wood alike.
        const float d = std::max(1.0f, std::round(l.pixelSize * 0.08f));
        const ImU32 edge = Light(c) ? ToImColor(0.1f, 0.07f, 0.05f, c.a * 0.85f) : ToImColor(1, 1, 1, c.a * 0.85f);
        // The four shifted copies come before the text so it lies on top. Passing just the column
        // gives row 0, and the box is exactly the block's size.
        for (ImVec2 o : {ImVec2(-d, 0), ImVec2(d, 0), ImVec2(0, -d), ImVec2(0, d)})
            DrawTextBlock(list, font, l.pixelSize, l.mesh->text, column, Add(origin, o), {1, 0}, {0, 1}, w, bh, false,
                          edge);
        DrawTextBlock(list, font, l.pixelSize, l.mesh->text, column, origin, {1, 0}, {0, 1}, w, bh, false,
                      ToImColor(c.r, c.g, c.b, c.a));
    }
    (void)width;
}

}  // namespace frontend
