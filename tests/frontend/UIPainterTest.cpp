/*
 * Checks how UI objects turn into ImGui vertices, without a window or a renderer. A typical test
 * builds a small scene on a canvas, opens an ImGui frame, paints into the background draw list,
 * and then reads back positions, colours, clip rectangles and the painter's counters. The list and
 * the counters both accumulate within a frame, so tests that need a clean start build a new frame
 * or reset the counters. Positions are set in canvas units measured up from the bottom, while
 * results are pixels measured down from the top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>

#include "engine/core/Resources.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"
#include "frontend/AdOverlay.h"
#include "frontend/UIPainter.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Answers each path with the same handle and a 100 x 50 size. The handle, 42, differs from the
// font atlas's 1, so a draw command shows which of the two textures it uses.
class FakeSprites final : public frontend::SpriteSource {
public:
    ImTextureID Sprite(const std::string& path, int& w, int& h) override {
        asked.push_back(path);
        w = 100;
        h = 50;
        return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(42));
    }
    // Keeps requests in order, repeats included, so a test can check both the path and how often
    // it was asked for.
    std::vector<std::string> asked;
};

// An ImGui frame with the game's fonts and no renderer: draw lists are plain data.
struct Frame {
    ImGuiContext* context;
    frontend::Fonts fonts;
    FakeSprites sprites;
    // Members are built in declaration order, so the painter has to stay below the sprites and
    // fonts it is given.
    frontend::UIPainter painter{sprites, fonts};
    Frame() {
        engine::Resources::SetRoot(std::string(TY_SOURCE_DIR) + "/content");
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // With no ini file name, ImGui neither loads nor saves window settings, so runs leave
        // nothing behind for each other.
        io.IniFilename = nullptr;
        frontend::UIPainter::ConfigureStyle();
        fonts.Load();
        unsigned char* px;
        int w, h;
        // The pixels are not used: the call is made because it builds the font atlas, which has to
        // exist before NewFrame.
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
        io.DisplaySize = ImVec2(540, 960);
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
    }
    // EndFrame closes the frame opened in the constructor without producing draw data, and it
    // needs the context that the next line destroys.
    ~Frame() {
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
    }
    // ImGui empties this list when a new frame first asks for it, so vertex indices in a test
    // count from 0. Later calls in the same frame return the same list with its contents kept.
    ImDrawList* list() { return ImGui::GetBackgroundDrawList(); }
};

// 540 x 960 pixels showing a 1080 x 1920 canvas: one canvas unit is half a pixel.
struct Ui {
    engine::Engine engine;
    GameObject* canvas;
    Ui() {
        engine::UISystem::Get().SetScreen(540, 960);
        canvas = engine::ui::CreateRect("Canvas", nullptr);
        canvas->AddComponent<engine::Canvas>();
    }
    // Bottom-left anchored rect at `pos` (canvas units) of `size`.
    GameObject* Rect(const char* name, Vector2 pos, Vector2 size, GameObject* parent = nullptr) {
        // Without a parent the rect hangs directly under the canvas.
        GameObject* go = engine::ui::CreateRect(name, (parent ? parent : canvas)->transform(), size);
        auto& r = go->transform()->rect();
        // With anchors and pivot all at the bottom-left, the position is the offset from the
        // parent's bottom-left corner to this rect's own, and a nested rect moves with its parent.
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {pos.x, pos.y, 0};
        return go;
    }
    engine::Image* Image(GameObject* go, engine::Color c = engine::Color::White()) {
        auto* i = go->AddComponent<engine::Image>();
        i->color = c;
        return i;
    }
};

// Starts inside out, so the first vertex replaces all four limits. An empty range leaves it that
// way, and its width and height then mean nothing.
struct Box {
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
};
// Covers vertices from `from` up to but not including `to`. The caller must make sure they exist,
// which is why tests assert the buffer size first.
Box Bounds(const ImDrawList* l, int from, int to) {
    Box b;
    for (int i = from; i < to; ++i) {
        const ImVec2& p = l->VtxBuffer[i].pos;
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

}  // namespace

// Rects land on their pixels (y flipped to the top), in draw order, in their colour.
TEST(UIPainterTest, ImagesLandOnTheirRectsInDrawOrder) {
    Ui ui;
    Frame f;
    ui.Image(ui.Rect("Back", {100, 200}, {200, 100}), {1, 0, 0, 1});
    GameObject* front = ui.Rect("Front", {0, 0}, {40, 40}, ui.canvas->transform()->Find("Back")->gameObject());
    ui.Image(front, {0, 0, 1, 0.5f});
    f.painter.PaintCanvases(ui.engine, f.list(), 540, 960, nullptr);
    // Two plain quads of four vertices each: the parent comes first, the child second.
    ASSERT_EQ(f.list()->VtxBuffer.Size, 8);
    Box back = Bounds(f.list(), 0, 4), top = Bounds(f.list(), 4, 8);
    // Halving canvas units gives x 100 / 2 = 50 to (100 + 200) / 2 = 150. Vertically the rect
    // spans 100 to 150 pixels above the bottom, which is 860 down to 810 once y is flipped.
    EXPECT_FLOAT_EQ(back.x0, 50);
    EXPECT_FLOAT_EQ(back.x1, 150);
    EXPECT_FLOAT_EQ(back.y0, 960 - 150);
    EXPECT_FLOAT_EQ(back.y1, 960 - 100);
    // Front sits at {0, 0} inside Back, so the two share their left and bottom edges.
    EXPECT_FLOAT_EQ(top.x0, 50);
    EXPECT_FLOAT_EQ(top.y1, 960 - 100);
    EXPECT_EQ(f.list()->VtxBuffer[0].col, IM_COL32(255, 0, 0, 255));
    // Vertex 4 opens the second quad. Half alpha is 127.5 out of 255 and rounds to 128.
    EXPECT_EQ(f.list()->VtxBuffer[4].col, IM_COL32(0, 0, 255, 128));
    EXPECT_EQ(f.painter.stats().images, 2);
}

TEST(UIPainterTest, GroupsFadeAndMasksClip) {
    Ui ui;
    Frame f;
    GameObject* group = ui.Rect("Group", {0, 0}, {400, 400});
    group->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    ui.Image(ui.Rect("Faded", {0, 0}, {10, 10}, group), {1, 1, 1, 0.8f});
    GameObject* view = ui.Rect("View", {200, 600}, {300, 200});
    view->AddComponent<engine::RectMask>();
    // Larger than the view and shifted down and left, so it sticks out on all sides. Its quad
    // still has four vertices: the mask acts through the clip rectangle, not by cutting geometry.
    ui.Image(ui.Rect("Content", {-100, -100}, {1000, 1000}, view));
    f.painter.PaintCanvases(ui.engine, f.list(), 540, 960, nullptr);
    ASSERT_EQ(f.list()->VtxBuffer.Size, 8);
    EXPECT_EQ(f.list()->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 102u);  // 0.5 x 0.8
    // The content's draw command is scissored to the view: x 100..250, y (down) 960-400..960-300.
    bool clipped = false;
    // ClipRect holds left, top, right and bottom in x, y, z and w. The list starts a new command
    // when the clip or texture changes, so the search covers them all.
    for (const ImDrawCmd& c : f.list()->CmdBuffer)
        if (c.ClipRect.x == 100 && c.ClipRect.z == 250 && c.ClipRect.y == 560 && c.ClipRect.w == 660) clipped = true;
    EXPECT_TRUE(clipped);
}

// Linear fills cut the quad (and its texture coordinates); a radial fill is a fan; nothing
// shows at zero.
TEST(UIPainterTest, FilledImagesDrawOnlyTheirShare) {
    struct Case {
        engine::FillMethod method;
        engine::FillOrigin origin;
        float amount;
        // The radial case's 0 is only a placeholder, since its count comes from the fill shape. In
        // the last case 0 is the real expectation.
        int vertices;
        float width, height;  // pixels of the painted part
    };
    // The bar is 100 x 100 pixels, so a quarter from the left is 25 wide. Three quarters of a turn
    // still touches all four sides, which keeps the radial bounds at the full 100 x 100.
    const Case cases[] = {
        {engine::FillMethod::Horizontal, engine::FillOrigin::Left, 0.25f, 4, 25, 100},
        {engine::FillMethod::Vertical, engine::FillOrigin::Top, 0.5f, 4, 100, 50},
        {engine::FillMethod::Radial360, engine::FillOrigin::Top, 0.75f, 0, 100, 100},
        {engine::FillMethod::Horizontal, engine::FillOrigin::Left, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Ui ui;
        Frame f;
        engine::Image* img = ui.Image(ui.Rect("Bar", {0, 0}, {200, 200}));
        img->type = engine::ImageType::Filled;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        // The shape's own point count is the reference, so this checks that the painter emits one
        // vertex per point, not that the shape is right.
        int expected = c.method == engine::FillMethod::Radial360 ? static_cast<int>(img->FillShape().size()) : c.vertices;
        f.painter.PaintCanvases(ui.engine, f.list(), 540, 960, nullptr);
        ASSERT_EQ(f.list()->VtxBuffer.Size, expected) << static_cast<int>(c.method);
        // With nothing drawn there are no bounds to measure.
        if (expected == 0) continue;
        Box b = Bounds(f.list(), 0, expected);
        EXPECT_NEAR(b.x1 - b.x0, c.width, 1e-3f);
        EXPECT_NEAR(b.y1 - b.y0, c.height, 1e-3f);
    }
}

TEST(UIPainterTest, SpritesUseTheirTextureAndCanKeepTheirAspect) {
    Ui ui;
    Frame f;
    engine::Image* img = ui.Image(ui.Rect("Icon", {0, 0}, {200, 200}));
    img->sprite.path = "sprites/UI/Coin";
    img->preserveAspect = true;
    f.painter.PaintCanvases(ui.engine, f.list(), 540, 960, nullptr);
    // Exactly one request, with the path passed on unchanged.
    ASSERT_EQ(f.sprites.asked, std::vector<std::string>{"sprites/UI/Coin"});
    ASSERT_EQ(f.list()->VtxBuffer.Size, 4);
    Box b = Bounds(f.list(), 0, 4);
    EXPECT_FLOAT_EQ(b.x1 - b.x0, 100);  // a 2:1 sprite letterboxed in a square
    EXPECT_FLOAT_EQ(b.y1 - b.y0, 50);
    // The 50 pixel tall picture is centred in the 100 pixel square, leaving 25 above and below, so
    // its top is 75 above the bottom.
    EXPECT_FLOAT_EQ(b.y0, 960 - 75);
    bool textured = false;
    // Six indices are two triangles, so the match is a command that draws just this one quad with
    // the sprite's texture.
    for (const ImDrawCmd& c : f.list()->CmdBuffer)
        textured = textured || (c.ElemCount == 6 && c.TextureId == reinterpret_cast<ImTextureID>(static_cast<intptr_t>(42)));
    EXPECT_TRUE(textured);
}

TEST(UIPainterTest, TextBreaksAtNewlinesAndWrapsAtWords) {
    Frame f;
    ImFont* font = f.fonts.Pick("", 36);
    ASSERT_NE(font, nullptr);
    // A width of 0 turns wrapping off, leaving newlines as the only breaks.
    EXPECT_EQ(frontend::BreakLines(font, 36, "Sell planks", 0).size(), 1u);
    EXPECT_EQ(frontend::BreakLines(font, 36, "Sell\nplanks", 0).size(), 2u);
    // Measuring the longest word sets the limit from the font itself, so the test does not depend
    // on exact glyph widths. The 2 pixels are slack.
    float planks = font->CalcTextSizeA(36, FLT_MAX, 0, "planks").x;
    auto narrow = frontend::BreakLines(font, 36, "Sell fifty planks", planks + 2);
    ASSERT_EQ(narrow.size(), 3u);
    for (auto& l : narrow) EXPECT_LE(l.width, planks + 2);
    // The middle line is the bare word: the spaces around it are not part of it.
    EXPECT_EQ(std::string(narrow[1].begin, narrow[1].end), "fifty");
}

TEST(UIPainterTest, TextFollowsItsAlignmentInsideItsRect) {
    struct Case {
        engine::TextAlignment alignment;
        bool right, top;
    };
    for (Case c : {Case{engine::TextAlignment::UpperRight, true, true}, Case{engine::TextAlignment::LowerLeft, false, false}}) {
        Ui ui;
        Frame g;
        GameObject* go = ui.Rect("Label", {0, 0}, {800, 400});
        auto* t = go->AddComponent<engine::Text>();
        t->text = "12.5k";
        t->fontSize = 60;
        t->alignment = c.alignment;
        g.painter.PaintCanvases(ui.engine, g.list(), 540, 960, nullptr);
        ASSERT_GT(g.list()->VtxBuffer.Size, 0);
        Box b = Bounds(g.list(), 0, g.list()->VtxBuffer.Size);
        // The rect is x 0..400, y (down) 760..960 in pixels; glyphs hug the aligned sides.
        if (c.right) EXPECT_NEAR(b.x1, 400, 4);
        else EXPECT_NEAR(b.x0, 0, 4);
        // The 12 pixels allow for the gap between the line box and the glyph outlines. The rect is
        // 200 pixels tall, so text aligned to the wrong edge would miss by far more.
        if (c.top) EXPECT_LT(b.y0, 760 + 12);
        else EXPECT_GT(b.y1, 960 - 12);
        EXPECT_EQ(g.painter.stats().texts, 1);
    }
}

// World-space canvases and text meshes go through the camera; without one, or behind it,
// they are skipped rather than drawn in the wrong place.
TEST(UIPainterTest, WorldSpaceUiIsProjectedThroughTheCamera) {
    Ui ui;
    Frame f;
    ui.canvas->GetComponent<engine::Canvas>()->renderMode = engine::CanvasRenderMode::WorldSpace;
    // In world space the size is in world units, not canvas pixels.
    ui.canvas->transform()->rect().sizeDelta = {2, 1};
    ui.Image(ui.canvas);
    GameObject* label = GameObject::Create("Label");
    label->transform()->SetPosition({0, 2, 0});
    label->AddComponent<engine::TextMesh>()->text = "Resaw";

    f.painter.PaintCanvases(ui.engine, f.list(), 540, 960, nullptr);
    EXPECT_EQ(f.list()->VtxBuffer.Size, 0);
    // Only the canvas counts here, because the label belongs to PaintTextMeshes, which has not run
    // yet.
    EXPECT_EQ(f.painter.stats().skipped, 1);

    engine::Cameras::Get().SetDisplaySize(540, 960);
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<engine::Camera>();
    // Clears the skip counted above, so the next checks see only the passes that follow.
    f.painter.ResetStats();
    f.painter.PaintCanvases(ui.engine, f.list(), 540, 960, cam);
    f.painter.PaintTextMeshes(ui.engine, f.list(), 540, 960, cam);
    ASSERT_GE(f.list()->VtxBuffer.Size, 4);
    // Canvases were painted first into an empty list, so the first four vertices are the image and
    // the label's come after.
    Box b = Bounds(f.list(), 0, 4);
    EXPECT_NEAR((b.x0 + b.x1) / 2, 270, 1);  // centred ahead of the camera
    EXPECT_NEAR((b.y0 + b.y1) / 2, 480, 1);
    EXPECT_EQ(f.painter.stats().labels, 1);

    camGo->transform()->SetPosition({0, 0, 10});  // now both are behind it
    f.painter.ResetStats();
    f.painter.PaintCanvases(ui.engine, f.list(), 540, 960, cam);
    f.painter.PaintTextMeshes(ui.engine, f.list(), 540, 960, cam);
    // One canvas and one label. The list still holds the vertices of the earlier pass, so this
    // step relies on the counters instead.
    EXPECT_EQ(f.painter.stats().skipped, 2);
    EXPECT_EQ(f.painter.stats().images + f.painter.stats().labels, 0);
}

TEST(UIPainterTest, VideoOverlayCoversTheScreenWithItsCloseButtonInReach) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{960, 540}}) {
        frontend::AdOverlayLayout l = frontend::LayoutAdOverlay(w, h);
        EXPECT_GT(l.close.x0, w / 2.0f);
        EXPECT_LT(l.close.y1, h / 4.0f);
        EXPECT_LE(l.close.x1, static_cast<float>(w));
        // The minimum size follows the tighter axis: 20 pixels at 540 x 960, 40 at 1080 x 1920,
        // and 11.25 at 960 x 540, where height is the limit.
        EXPECT_GE(l.close.x1 - l.close.x0, 40 * std::min(w / 1080.0f, h / 1920.0f));
        EXPECT_FALSE(l.close.Contains(w / 2.0f, h / 2.0f));
    }
    Frame f;
    engine::SimulatedRewardedVideo::Overlay o;
    frontend::PaintAdOverlay(f.list(), o, f.fonts, 540, 960);
    // An overlay left at its defaults draws nothing.
    EXPECT_EQ(f.list()->VtxBuffer.Size, 0);
    o.visible = true;
    o.placement = "DOUBLE_REWARD";
    o.duration = 5;
    o.remaining = 2.5f;
    frontend::PaintAdOverlay(f.list(), o, f.fonts, 540, 960);
    ASSERT_GT(f.list()->VtxBuffer.Size, 0);
    Box b = Bounds(f.list(), 0, 4);  // the backdrop comes first and covers everything
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.x1, 540);
    EXPECT_EQ(b.y1, 960);
}

// The game's look: a plain panel keeps to its rect with its corners cut round; a panel that
// fills the screen, and a sprite, stay square.
TEST(UIPainterTest, RoundedPanelsKeepToTheirRects) {
    struct Case {
        const char* name;
        Vector2 pos, size;
        bool sprite, round;
    };
    for (const Case& c : {Case{"Panel", {100, 200}, {400, 200}, false, true},
                          Case{"Screen", {0, 0}, {1080, 1920}, false, false},
                          Case{"Icon", {100, 200}, {400, 200}, true, false}}) {
        SCOPED_TRACE(c.name);
        Ui ui;
        Frame f;
        // Rounding has to be switched on here; the other tests leave it alone and count on
        // four-vertex quads.
        f.painter.SetRoundedPanels(true);
        engine::Image* img = ui.Image(ui.Rect(c.name, c.pos, c.size));
        if (c.sprite) img->sprite.path = "sprites/UI/Coin";
        f.painter.PaintCanvases(ui.engine, f.list(), 540, 960, nullptr);
        const int n = f.list()->VtxBuffer.Size;
        // A square panel is a single quad of four vertices, and rounded corners need more.
        EXPECT_EQ(n > 4, c.round) << n << " vertices";
        // Within half a pixel of the rect (the soft edge), on every side.
        Box b = Bounds(f.list(), 0, n);
        // For Panel the limits are x 50 to 250 and y 760 to 860; for Screen they are the full 540
        // x 960.
        EXPECT_NEAR(b.x0, c.pos.x / 2, 0.6f);
        EXPECT_NEAR(b.x1, (c.pos.x + c.size.x) / 2, 0.6f);
        EXPECT_NEAR(b.y1, 960 - c.pos.y / 2, 0.6f);
        EXPECT_NEAR(b.y0, 960 - (c.pos.y + c.size.y) / 2, 0.6f);
        if (!c.round) continue;
        // No vertex sits at the rect's own corner.
        for (int i = 0; i < n; ++i) {
            // The pair x0, y0 is the top-left corner of the bounds. A vertex may lie close to one
            // of the two edges, but not to both at once.
            const ImVec2& p = f.list()->VtxBuffer[i].pos;
            EXPECT_FALSE(std::abs(p.x - b.x0) < 1 && std::abs(p.y - b.y0) < 1) << "vertex " << i;
        }
    }
}
