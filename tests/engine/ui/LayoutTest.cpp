/*
 * Checks where rects land on screen and how many layout passes it takes to put them there. Tests
 * build small trees under a canvas, change rect data, parents, sibling order or screen size, step
 * the engine, and compare screen rects with values worked out by hand. Most of the numbers assume
 * a 1080x1920 screen at scale 1, where canvas units equal pixels and y grows upwards. The
 * pass-count tests compare the UI system's running counter before and after, so their order of
 * steps matters.
 */
#include "UiTestKit.h"
#include "engine/ui/LayoutGroup.h"

using namespace engine;
using namespace uikit;

namespace {
struct LayoutTest : ::testing::Test {
    Engine engine;
};
}  // namespace

TEST_F(LayoutTest, AnchoredRectsFollowTheScreenAndTheCanvasScale) {
    Canvas* canvas = MakeCanvas("HUD");
    Transform* root = canvas->transform();
    // Anchor and pivot are both the top right corner: at 1080x1920 that corner lands on {1060,
    // 1890}, and taking off the size gives a minimum of {860, 1790}.
    Transform* topRight = Box("TopRight", root, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100})->transform();
    // The anchors span the full width, so the size's x is added to that span: 1080 - 40 = 1040,
    // leaving 20 free on either side.
    Transform* bar = Box("Bar", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 120})->transform();
    // Centred on its parent's bottom left corner, so a wrong parent rect shows up here as well:
    // {860, 1790} less half of 40 is {840, 1770}.
    Transform* badge = Box("Badge", topRight, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {40, 40})->transform();

    struct Case {
        int w, h;
        float scale;
        ui::Rect topRight, bar, badge;
    };
    const Case cases[] = {
        {1080, 1920, 1, {{860, 1790}, {200, 100}}, {{20, 10}, {1040, 120}}, {{840, 1770}, {40, 40}}},
        {540, 960, 0.5f, {{430, 895}, {100, 50}}, {{10, 5}, {520, 60}}, {{420, 885}, {20, 20}}},
        // A taller phone: width-matched scale stays 1, the top row moves up with the screen.
        {1080, 2400, 1, {{860, 2270}, {200, 100}}, {{20, 10}, {1040, 120}}, {{840, 2250}, {40, 40}}},
    };
    for (const Case& c : cases) {
        // The size is set before the step so that this frame's layout uses it. At 540 wide the
        // scale is 540 / 1080 = 0.5, which halves the rects too.
        UISystem::Get().SetScreen(c.w, c.h);
        engine.Step(kDt);
        std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale) << at;
        ExpectRect(ui::ScreenRect(topRight), c.topRight.min, c.topRight.size, "top right at " + at);
        ExpectRect(ui::ScreenRect(bar), c.bar.min, c.bar.size, "bar at " + at);
        ExpectRect(ui::ScreenRect(badge), c.badge.min, c.badge.size, "badge at " + at);
    }
}

TEST_F(LayoutTest, ReparentingKeepsTheScreenPlaceOrTheRectData) {
    Transform* root = MakeCanvas("HUD")->transform();
    Transform* left = Box("Left", root, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 400})->transform();
    Transform* right = Box("Right", root, {0, 0}, {0, 0}, {0, 0}, {600, 900}, {300, 600})->transform();
    // The parent's top right corner is at {500, 500}, so the card's centre is at {450, 450} and
    // its minimum at {410, 420}.
    Transform* card = Box("Card", left, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-50, -50}, {80, 60})->transform();
    ui::Rect before = ui::ScreenRect(card);
    ExpectRect(before, {410, 420}, {80, 60}, "before");

    // Passing true keeps the card where it is on screen, so its anchored position has to be
    // rewritten against the new parent's corner at {900, 1500}.
    ui::SetParent(card, right, true);
    engine.Step(kDt);
    EXPECT_EQ(card->parent(), right);
    ExpectRect(ui::ScreenRect(card), before.min, before.size, "kept on screen");
    EXPECT_NEAR(card->rect().anchoredPosition.x, 450 - 900, 1e-3f);  // centre 450 against the corner at 900

    ui::SetParent(card, left, false);
    // Passing false leaves the rect data alone, and that still holds the offset from the other
    // parent, so the first offset is put back by hand.
    card->rect().anchoredPosition = {-50, -50, 0};
    engine.Step(kDt);
    ExpectRect(ui::ScreenRect(card), before.min, before.size, "back by its rect data");

    // The offset of {-50, -50} now counts from {900, 1500}: the centre goes to {850, 1450} and the
    // minimum to {810, 1420}.
    ui::SetParent(card, right, false);
    engine.Step(kDt);
    ExpectRect(ui::ScreenRect(card), {810, 1420}, {80, 60}, "same rect data under the other parent");
}

TEST_F(LayoutTest, PlacingByWorldPositionUpdatesTheAnchoredPosition) {
    Transform* root = MakeCanvas("HUD")->transform();
    Transform* counter = Box("Counter", root, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {50, 50})->transform();
    // Places the counter first, with its centre at {1080 - 100, 1920 - 100} = {980, 1820}; the
    // icon's expected offsets are measured from there.
    engine.Step(kDt);
    // A fly-in icon spawned at a screen point under the counter keeps that point.
    GameObject* icon = ui::CreateRect("Coin", counter, {30, 30});
    icon->transform()->SetPosition({300, 400, 0});
    engine.Step(kDt);
    EXPECT_NEAR(ui::ScreenRect(icon->transform()).center().x, 300, 1e-3f);
    EXPECT_NEAR(ui::ScreenRect(icon->transform()).center().y, 400, 1e-3f);
    EXPECT_NEAR(icon->transform()->rect().anchoredPosition.x, 300 - 980, 1e-3f);
    // Moving it by anchored position afterwards works as usual.
    icon->transform()->rect().anchoredPosition = {0, 0, 0};
    engine.Step(kDt);
    EXPECT_NEAR(icon->transform()->position().x, 980, 1e-3f);
    EXPECT_NEAR(icon->transform()->position().y, 1820, 1e-3f);
}

TEST_F(LayoutTest, SiblingOrderIsDrawOrderAndDecidesTheTopmostHit) {
    Transform* root = MakeCanvas("HUD")->transform();
    int a = 0, b = 0;
    // A covers 400 to 600 on both axes and B 450 to 650, so a tap at {540, 540} is inside both and
    // only the order decides who gets it.
    Button* ba = MakeButton("A", root, {500, 500}, {200, 200}, &a);
    Button* bb = MakeButton("B", root, {550, 550}, {200, 200}, &b);
    std::vector<UIDrawItem> draw;
    UISystem::Get().CollectDrawList(draw);
    ASSERT_EQ(draw.size(), 2u);
    EXPECT_EQ(draw[0].graphic->gameObject(), ba->gameObject());
    Tap(engine, {540, 540});
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 1));

    // The first sibling is drawn first, at the bottom, which leaves A on top. The counts add up
    // over both taps, so the second one must raise A's and leave B's at 1.
    bb->transform()->SetAsFirstSibling();
    UISystem::Get().CollectDrawList(draw);
    EXPECT_EQ(draw[0].graphic->gameObject(), bb->gameObject());
    Tap(engine, {540, 540});
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(1, 1));
}

TEST_F(LayoutTest, LayoutGroupsStackChildrenInsideTheirPadding) {
    Transform* root = MakeCanvas("HUD")->transform();
    GameObject* column = Box("Column", root, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 1000});
    auto* v = column->AddComponent<VerticalLayoutGroup>();
    v->padding = {10, 10, 20, 0};
    v->spacing = 5;
    v->controlChildWidth = true;
    Transform* r1 = ui::CreateRect("R1", column->transform(), {50, 100})->transform();
    // Created between the two rows on purpose: if it took room, the second row would sit 505 units
    // lower, its height of 500 plus one spacing.
    Transform* off = ui::CreateRect("Off", column->transform(), {50, 500})->transform();
    Transform* r2 = ui::CreateRect("R2", column->transform(), {50, 40})->transform();
    off->gameObject()->SetActive(false);
    engine.Step(kDt);
    // Top of the column is at 1100; the inactive child takes no room.
    ExpectRect(ui::ScreenRect(r1), {110, 1100 - 20 - 100}, {280, 100}, "first row");
    ExpectRect(ui::ScreenRect(r2), {110, 1100 - 20 - 100 - 5 - 40}, {280, 40}, "second row");

    GameObject* row = Box("Row", root, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 80});
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 10;
    // The row starts with no width and takes it from its children: 100 + 10 + 60 = 170. B begins
    // after A and the gap at x = 110, and its y is (80 - 40) / 2 = 20.
    h->fitContent = true;
    h->childAlignment = TextAlignment::MiddleLeft;
    ui::CreateRect("A", row->transform(), {100, 40});
    Transform* b = ui::CreateRect("B", row->transform(), {60, 40})->transform();
    engine.Step(kDt);
    EXPECT_NEAR(ui::RectSize(row->transform()).x, 170, 1e-3f);
    ExpectRect(ui::ScreenRect(b), {110, 20}, {60, 40}, "row child centred vertically");
}

// Layout runs once a frame while the UI moves, and not at all once it stands still.
TEST_F(LayoutTest, AStillFrameDoesNoLayoutPass) {
    Transform* root = MakeCanvas("HUD")->transform();
    GameObject* column = Box("Column", root, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 1000});
    column->AddComponent<VerticalLayoutGroup>()->controlChildWidth = true;
    Transform* row = ui::CreateRect("Row", column->transform(), {50, 100})->transform();
    Transform* badge = Box("Badge", root, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {40, 40})->transform();
    UISystem& ui = UISystem::Get();
    engine.Step(kDt);
    engine.Step(kDt);  // the settling pass
    // Taken only after the settling pass; read a frame earlier, the count would still grow by one
    // with nothing changed.
    const uint64_t settled = ui.layoutPasses();
    for (int i = 0; i < 10; ++i) engine.Step(kDt);
    EXPECT_EQ(ui.layoutPasses(), settled) << "no input and no change";
    // A label turned to face the camera or pulsed in scale each frame moves no rect.
    for (int i = 0; i < 10; ++i) {
        badge->SetRotation(math::Euler({0, 10.0f * i, 0}));
        badge->SetLocalScale(Vector3(1.0f + 0.01f * i));
        engine.Step(kDt);
    }
    // Turned back and unscaled so that the badge's screen rect at the end shows only its move and
    // the new screen size.
    badge->SetRotation(math::Identity());
    badge->SetLocalScale(Vector3(1));
    engine.Step(kDt);
    EXPECT_EQ(ui.layoutPasses(), settled) << "turned and scaled only";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a moved rect", [&] { badge->rect().anchoredPosition = {30, 10, 0}; }},
        {"a child switched off", [&] { row->gameObject()->SetActive(false); }},
        {"a new screen size", [&] { ui.SetScreen(540, 960); }},
    };
    // The changes pile up and are not undone. Each case ends with five quiet frames, so the next
    // one starts from a settled count.
    for (const Case& c : cases) {
        const uint64_t before = ui.layoutPasses();
        c.change();
        engine.Step(kDt);
        EXPECT_EQ(ui.layoutPasses(), before + 1) << c.what << ": one pass in the frame of the change";
        for (int i = 0; i < 5; ++i) engine.Step(kDt);
        EXPECT_EQ(ui.layoutPasses(), before + 2) << c.what << ": one settling pass, then none";
    }
    ExpectRect(ui::ScreenRect(badge), {15, 5}, {20, 20}, "the moved rect, at the new screen's scale");

    // Moving every frame costs one pass a frame, not one per caller.
    const uint64_t before = ui.layoutPasses();
    // The rect changes before each step, so five steps give exactly five passes. A raycast that
    // laid the UI out again would raise the count beyond that.
    for (int i = 0; i < 5; ++i) {
        badge->rect().anchoredPosition.x += 1;
        engine.Step(kDt);
        UIHit hit;
        ui.Raycast({1, 1}, hit);
    }
    EXPECT_EQ(ui.layoutPasses(), before + 5);
}

// A rect under a hidden canvas is not placed by the frame's layout; asking for its place
// still gives where it was just put.
TEST_F(LayoutTest, ARectUnderAHiddenCanvasIsPlacedWhenAskedFor) {
    Canvas* canvas = MakeCanvas("Popup");
    Transform* badge = Box("Badge", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {40, 40})->transform();
    engine.Step(kDt);
    canvas->SetEnabled(false);
    engine.Step(kDt);
    badge->rect().anchoredPosition = {100, 50, 0};
    engine.Step(kDt);
    // Guards the point of the test: with the layout already counted as current, the right place
    // below can't be put down to a pass that was still due.
    ASSERT_TRUE(UISystem::Get().LayoutCurrent());
    ExpectRect(ui::ScreenRect(badge), {100, 50}, {40, 40}, "placed while hidden");
}
