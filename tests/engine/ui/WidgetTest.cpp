#include <functional>
#include <utility>

#include "UiTestKit.h"
#include "engine/ui/RectEdit.h"
#include "engine/ui/ScrollSnap.h"

using namespace engine;
using namespace uikit;

namespace {
struct WidgetTest : ::testing::Test {
    Engine engine;
    Transform* root = MakeCanvas("HUD")->transform();
};
}  // namespace

TEST_F(WidgetTest, FilledImagesPaintTheirShareFromTheirOrigin) {
    auto* img = Box("Bar", root, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 100})->AddComponent<Image>();
    img->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        FillOrigin origin;
        bool clockwise;
        float amount;
        Vector2 uv;
        bool filled;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, true, 0.3f, {0.29f, 0.5f}, true},
        {FillMethod::Horizontal, FillOrigin::Left, true, 0.3f, {0.31f, 0.5f}, false},
        {FillMethod::Horizontal, FillOrigin::Right, true, 0.3f, {0.75f, 0.5f}, true},
        {FillMethod::Horizontal, FillOrigin::Right, true, 0.3f, {0.5f, 0.5f}, false},
        {FillMethod::Vertical, FillOrigin::Top, true, 0.5f, {0.5f, 0.6f}, true},
        {FillMethod::Vertical, FillOrigin::Top, true, 0.5f, {0.5f, 0.4f}, false},
        // A quarter from the top, clockwise: the top right quadrant only.
        {FillMethod::Radial360, FillOrigin::Top, true, 0.25f, {0.75f, 0.75f}, true},
        {FillMethod::Radial360, FillOrigin::Top, true, 0.25f, {0.25f, 0.75f}, false},
        {FillMethod::Radial360, FillOrigin::Top, true, 0.25f, {0.75f, 0.25f}, false},
        {FillMethod::Radial360, FillOrigin::Top, false, 0.25f, {0.25f, 0.75f}, true},
        {FillMethod::Radial360, FillOrigin::Bottom, true, 0.75f, {0.75f, 0.25f}, false},
        {FillMethod::Radial360, FillOrigin::Bottom, true, 0.75f, {0.25f, 0.75f}, true},
        {FillMethod::Radial360, FillOrigin::Top, true, 0.0f, {0.75f, 0.75f}, false},
    };
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->SetFillAmount(c.amount);
        EXPECT_EQ(img->IsFilledAt(c.uv), c.filled)
            << static_cast<int>(c.method) << "/" << static_cast<int>(c.origin) << " " << c.amount << " at " << c.uv.x << "," << c.uv.y;
    }

    img->fillMethod = FillMethod::Horizontal;
    img->fillOrigin = FillOrigin::Right;
    img->SetFillAmount(0.25f);
    ExpectRect(img->FilledRect(), {150, 0}, {50, 100}, "right quarter");
    // Radial shape: centre, start on the top edge, the right corners, then the sweep's end.
    img->fillMethod = FillMethod::Radial360;
    img->fillOrigin = FillOrigin::Top;
    img->SetFillAmount(0.5f);
    auto shape = img->FillShape();
    const std::vector<Vector2> want{{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}};
    ASSERT_EQ(shape.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_LT(glm::length(shape[i] - want[i]), 1e-5f) << i;

    // Out-of-range amounts clamp; a division by zero upstream is refused, not stored.
    img->SetFillAmount(1.7f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
    LogCapture log;
    img->SetFillAmount(5.0f / 0.0f - 5.0f / 0.0f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
    EXPECT_TRUE(log.Contains("fill amount nan refused", LogLevel::Error) || log.Contains("fill amount -nan refused"));
}

TEST_F(WidgetTest, AToggleGroupKeepsExactlyOneOn) {
    auto* group = Box("Tabs", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->AddComponent<ToggleGroup>();
    std::vector<std::string> events;
    std::vector<Toggle*> t;
    for (int i = 0; i < 3; ++i) {
        GameObject* go = Box("T" + std::to_string(i), group->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f},
                             {100.0f + 200.0f * static_cast<float>(i), 100}, {150, 100});
        go->AddComponent<Image>();
        auto* tog = go->AddComponent<Toggle>();
        tog->SetGroup(group);
        (void)tog->onValueChanged.Subscribe(tog, [&events, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); });
        t.push_back(tog);
    }
    // Registering the first turned it on (the group can't be all off).
    EXPECT_TRUE(t[0]->isOn());
    events.clear();

    Tap(engine, {500, 100});
    EXPECT_EQ(events, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(group->ActiveToggle(), t[2]);

    events.clear();
    Tap(engine, {500, 100});  // tapping the one that is on can't switch it off
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_TRUE(events.empty());

    group->allowSwitchOff = true;
    Tap(engine, {500, 100});
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(events, (std::vector<std::string>{"2-"}));

    events.clear();
    t[1]->SetIsOnWithoutNotify(true);
    t[0]->SetIsOn(true);
    EXPECT_EQ(events, (std::vector<std::string>{"1-", "0+"}));  // the others go off first, each reported
    EXPECT_FALSE(t[1]->isOn());
}

TEST_F(WidgetTest, SliderRoundsToWholeNumbersInsideItsRange) {
    GameObject* go = Box("Slider", root, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 100});
    go->AddComponent<Image>();
    auto* s = go->AddComponent<Slider>();
    s->SetRange(0, 10);
    s->SetWholeNumbers(true);
    std::vector<float> seen;
    (void)s->onValueChanged.Subscribe(s, [&](float v) { seen.push_back(v); });
    struct Case {
        float in, out;
    };
    const Case cases[] = {{3.4f, 3}, {3.6f, 4}, {4.4f, 4}, {-2, 0}, {12, 10}, {9.5f, 10}};
    for (const Case& c : cases) {
        s->SetValue(c.in);
        EXPECT_EQ(s->value(), c.out) << c.in;
    }
    // Only real changes are reported: 4 after 4 and 10 after 10 are not.
    EXPECT_EQ(seen, (std::vector<float>{3, 4, 0, 10}));
    LogCapture log;
    s->SetValue(std::nanf(""));
    EXPECT_EQ(s->value(), 10);
    EXPECT_TRUE(log.Contains("refused", LogLevel::Error));

    // A press at 37% of the bar.
    Tap(engine, {370, 50});
    EXPECT_EQ(s->value(), 4);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.4f);
    s->SetWholeNumbers(false);
    Tap(engine, {370, 50});
    EXPECT_NEAR(s->value(), 3.7f, 1e-4f);
}

namespace {
struct Pages {
    ScrollRect* scroll;
    ScrollSnap* snap;
};
Pages MakePages(Transform* root, int count) {
    GameObject* view = Box("Maps", root, {0, 0}, {0, 0}, {0, 0}, {40, 500}, {1000, 400});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->content = ui::CreateRect("Content", view->transform())->transform();
    auto* snap = view->AddComponent<ScrollSnap>();
    snap->itemSize = {400, 400};
    snap->spacing = 100;
    for (int i = 0; i < count; ++i) snap->AddToBack(ui::CreateRect("Card" + std::to_string(i), nullptr));
    return {scroll, snap};
}
}  // namespace

TEST_F(WidgetTest, ScrollSnapCentresTheChosenPageAndReportsTheSelection) {
    auto [scroll, snap] = MakePages(root, 5);
    std::vector<std::pair<int, int>> changes;
    (void)snap->onSelectionChanged.Subscribe(snap, [&](int now, int before) { changes.push_back({now, before}); });
    engine.Step(kDt);
    ASSERT_EQ(snap->pageCount(), 5);
    const float viewCentre = 40 + 500;
    EXPECT_NEAR(ui::ScreenRect(snap->Page(0)->transform()).center().x, viewCentre, 1e-3f);

    snap->SnapTo(3);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 0}}));
    EXPECT_TRUE(snap->isSnapping());
    for (int i = 0; i < 30; ++i) engine.Step(kDt);
    EXPECT_FALSE(snap->isSnapping());
    EXPECT_NEAR(ui::ScreenRect(snap->Page(3)->transform()).center().x, viewCentre, 1e-3f);

    // A slow drag of more than half a page to the left lands on the next page.
    Drag(engine, {700, 700}, {400, 700}, 30);
    for (int i = 0; i < 30; ++i) engine.Step(kDt);
    EXPECT_EQ(snap->selectedIndex(), 4);
    EXPECT_EQ(changes.back(), std::make_pair(4, 3));
    EXPECT_NEAR(ui::ScreenRect(snap->Page(4)->transform()).center().x, viewCentre, 1e-3f);

    // A new item size keeps the selected page centred.
    snap->SetItemSize({200, 300});
    engine.Step(kDt);
    ExpectRect(ui::ScreenRect(snap->Page(4)->transform()), {viewCentre - 100, 550}, {200, 300}, "resized page");

    // Pages can be taken away; the selection stays in range; bad indices are refused.
    snap->RemoveFromBack();
    EXPECT_EQ(snap->pageCount(), 4);
    EXPECT_EQ(snap->selectedIndex(), 3);
    LogCapture log;
    snap->SnapTo(7);
    EXPECT_EQ(snap->selectedIndex(), 3);
    EXPECT_TRUE(log.Contains("can't snap to page 7 (4 pages)", LogLevel::Error));
    EXPECT_EQ(snap->Page(9), nullptr);
}

TEST_F(WidgetTest, AFlickMovesOnePageAndPullingPastTheEdgeSpringsBack) {
    auto [scroll, snap] = MakePages(root, 3);
    engine.Step(kDt);
    // Short and fast: under half a page, but quick enough to count as a flick.
    Drag(engine, {700, 700}, {600, 700}, 2);
    for (int i = 0; i < 30; ++i) engine.Step(kDt);
    EXPECT_EQ(snap->selectedIndex(), 1);

    // Without the snap, an elastic list pulled past its start comes back to it.
    snap->SetEnabled(false);
    scroll->StopMovement();
    engine.input().BeginTouch(0, {300, 700});
    engine.Step(kDt);
    for (int i = 1; i <= 10; ++i) {
        engine.input().MoveTouch(0, {300.0f + 80.0f * static_cast<float>(i), 700});
        engine.Step(kDt);
    }
    float pulled = scroll->contentPosition().x;
    // 800 units of finger from page 1 (at -500) would put the start 300 past the edge; the
    // rubber band gives less.
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 200);
    engine.input().EndTouch(0);
    for (int i = 0; i < 120; ++i) engine.Step(kDt);
    EXPECT_NEAR(scroll->contentPosition().x, 0, 0.5f);
}

// Arranging that changes nothing (a page strip arranged every frame, a rect written back as
// it is, the content left where it is) does no layout pass in a still UI; a real change does.
TEST_F(WidgetTest, RearrangingTheSameLayoutEveryFrameDoesNoLayoutPass) {
    auto [scroll, snap] = MakePages(root, 3);
    Transform* badge = Box("Badge", root, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {40, 40})->transform();
    UISystem& ui = UISystem::Get();
    for (int i = 0; i < 3; ++i) engine.Step(kDt);
    const uint64_t settled = ui.layoutPasses();
    for (int i = 0; i < 10; ++i) {
        ui::WriteRect(badge, std::as_const(*badge).rect());
        scroll->SetContentPosition(scroll->contentPosition());
        engine.Step(kDt);
    }
    EXPECT_EQ(ui.layoutPasses(), settled) << "the same rects written back";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a rect written with a new size",
         [&] {
             RectData r = std::as_const(*badge).rect();
             r.sizeDelta = {50, 40};
             ui::WriteRect(badge, r);
         }},
        {"the strip moved", [&] { scroll->SetContentPosition(scroll->contentPosition() + Vector2(-30, 0)); }},
        {"a new page", [&] { snap->AddToBack(ui::CreateRect("Card3", nullptr)); }},
    };
    for (const Case& c : cases) {
        const uint64_t before = ui.layoutPasses();
        c.change();
        engine.Step(kDt);
        EXPECT_GT(ui.layoutPasses(), before) << c.what;
    }
    EXPECT_NEAR(ui::ScreenRect(badge).size.x, 50, 1e-3f) << "the new size laid out";
    EXPECT_EQ(snap->pageCount(), 4);
}

// A list at rest skips its frame's work, yet still springs back when its content shrinks
// by a scale (which moves no rect).
TEST_F(WidgetTest, AListAtRestStillSpringsBackWhenItsContentShrinks) {
    auto [scroll, snap] = MakePages(root, 3);
    engine.Step(kDt);
    snap->SetEnabled(false);
    scroll->SetContentPosition({-500, 0});
    for (int i = 0; i < 10; ++i) engine.Step(kDt);
    EXPECT_FLOAT_EQ(scroll->contentPosition().x, -500) << "inside its edges, it stays";
    scroll->content->SetLocalScale({0.4f, 1, 1});  // 800 wide in a 1000 wide view
    for (int i = 0; i < 120; ++i) engine.Step(kDt);
    EXPECT_NEAR(scroll->contentPosition().x, 0, 0.5f) << "short content sits at the start";
}
