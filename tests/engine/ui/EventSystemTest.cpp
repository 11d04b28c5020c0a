/*
 * Feeds touches, mouse moves and scripted clicks into a running engine and checks which UI element
 * answers. Buttons add to a plain counter when clicked, so most tests act, step and compare
 * counts. Touches, mouse positions and queued clicks are acted on by engine.Step, so a step has to
 * come before the result is read, while EventSystem's Click acts at once. The cases cover canvas
 * order, groups, clipping, world space canvases and objects that vanish during a press.
 */
#include "UiTestKit.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;
using namespace uikit;

namespace {
struct EventSystemTest : ::testing::Test {
    Engine engine;
};
}  // namespace

TEST_F(EventSystemTest, TheTopmostCanvasTakesTheTap) {
    int under = 0, over = 0;
    Canvas* low = MakeCanvas("Low", 0);
    Canvas* high = MakeCanvas("High", 5);
    // Both buttons have the same centre and size, so nothing but the canvas order can decide who
    // gets the tap.
    MakeButton("Under", low->transform(), {540, 960}, {400, 400}, &under);
    MakeButton("Over", high->transform(), {540, 960}, {400, 400}, &over);
    // Created first but drawn last: order, not creation, decides.
    struct Step {
        const char* what;
        std::function<void()> change;
        // Running totals, not clicks per step. The rows build on each other and cannot be
        // reordered: after the second row both counts are 1.
        int under, over;
    };
    const Step steps[] = {
        {"higher sorting order wins", [] {}, 0, 1},
        {"lowered below the other", [&] { high->sortingOrder = -1; }, 1, 1},
        {"raised again", [&] { high->sortingOrder = 5; }, 1, 2},
        {"disabled canvas neither draws nor takes taps", [&] { high->SetEnabled(false); }, 2, 2},
    };
    for (const Step& s : steps) {
        s.change();
        Tap(engine, {540, 960});
        EXPECT_EQ(under, s.under) << s.what;
        EXPECT_EQ(over, s.over) << s.what;
    }
}

// A plain TEST because each row builds its own Engine, which would otherwise exist beside the
// fixture's. GoogleTest does not allow TEST and TEST_F in one suite, hence the separate suite
// name.
TEST(EventSystemGroupTest, CanvasGroupsFadeAndGateClicks) {
    struct Case {
        float alpha;
        bool interactable, blocks;
        int frontClicks, backClicks;  // after one tap
        bool scriptedClick;
    };
    const Case cases[] = {
        {0.5f, true, true, 1, 0, true},
        {0.0f, true, true, 1, 0, true},     // invisible still takes the tap
        {1.0f, false, true, 0, 0, false},   // swallowed, nothing clicked
        {1.0f, true, false, 0, 1, false},   // lets the tap through to what is behind
    };
    for (const Case& c : cases) {
        Engine e;
        int front = 0, back = 0;
        Transform* root = MakeCanvas("HUD")->transform();
        MakeButton("Back", root, {540, 960}, {600, 600}, &back);
        // Anchored to all four corners with no extra size, so it fills the canvas and positions
        // inside it equal positions on the canvas.
        GameObject* panel = Box("Panel", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* group = panel->AddComponent<CanvasGroup>();
        Button* b = MakeButton("Front", panel->transform(), {540, 960}, {300, 300}, &front);
        // Gives the image an alpha of its own, to show that it is multiplied by the group's: 0.5 *
        // 0.5 = 0.25 in the first row.
        b->GetComponent<Image>()->color.a = 0.5f;
        group->SetAlpha(c.alpha);
        group->interactable = c.interactable;
        group->blocksRaycasts = c.blocks;
        std::vector<UIDrawItem> draw;
        UISystem::Get().CollectDrawList(draw);
        // Two items even when the group's alpha is 0. It is an ASSERT because the next line reads
        // the second item, the front button, which is drawn last.
        ASSERT_EQ(draw.size(), 2u);
        EXPECT_FLOAT_EQ(draw[1].alpha, c.alpha * 0.5f);

        Tap(e, {540, 960});
        EXPECT_EQ(front, c.frontClicks) << c.alpha << c.interactable << c.blocks;
        EXPECT_EQ(back, c.backClicks) << c.alpha << c.interactable << c.blocks;
        // Begins after the tap, so it can only catch a refusal of the scripted click.
        LogCapture log;
        // Follows stricter rules than a tap on the front button alone: a group that is not
        // interactable or does not block raycasts refuses it.
        EXPECT_EQ(EventSystem::Get().Click(b->gameObject()), c.scriptedClick);
        EXPECT_EQ(log.Contains("click on 'HUD/Panel/Front' refused"), !c.scriptedClick);
    }
}

TEST_F(EventSystemTest, ScriptedClicksByPathHonourTheButtonState) {
    int clicks = 0;
    Transform* root = MakeCanvas("HUD")->transform();
    Button* b = MakeButton("Start", root, {100, 100}, {50, 50}, &clicks);
    // Only queued here. The click happens in the following Step, which is why the count is read
    // after it.
    engine.input().QueueClick(GameObject::Find("HUD/Start"));
    engine.Step(kDt);
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    LogCapture log;
    engine.input().QueueClick(b->gameObject());
    engine.Step(kDt);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.Contains("refused: it is not interactable", LogLevel::Warning));
    // Made interactable again so that the disabled canvas is the only reason left for the refusal.
    b->interactable = true;
    b->transform()->parent()->gameObject()->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_FALSE(EventSystem::Get().Click(b->gameObject()));
    EXPECT_TRUE(log.Contains("its canvas is disabled"));
}

TEST_F(EventSystemTest, PointerOverUIKeepsWorldTapsOffButtons) {
    Transform* root = MakeCanvas("HUD")->transform();
    Transform* button = MakeButton("B", root, {200, 200}, {100, 100})->transform();
    auto& es = EventSystem::Get();
    // Finger ids are labels chosen by the caller, not indices: 3 and 4 work without fingers 0 to
    // 2.
    engine.input().BeginTouch(3, {200, 200});
    engine.input().BeginTouch(4, {800, 800});
    engine.Step(kDt);
    EXPECT_TRUE(es.IsPointerOverUI(3));
    EXPECT_FALSE(es.IsPointerOverUI(4));
    // Without an id the question covers the pointers together, so one finger over a button is
    // enough.
    EXPECT_TRUE(es.IsPointerOverUI());
    // The frame a finger lifts over a button still reports it, for the world-tap handler.
    engine.input().EndTouch(3);
    engine.input().EndTouch(4);
    engine.Step(kDt);
    EXPECT_TRUE(es.IsPointerOverUI(3));
    // The lifted finger is remembered for one frame only, and this second step forgets it.
    engine.Step(kDt);
    EXPECT_FALSE(es.IsPointerOverUI());
    // The mouse counts when no finger is down.
    engine.input().SetMousePosition({200, 200});
    engine.Step(kDt);
    EXPECT_TRUE(es.IsPointerOverUI(EventSystem::kMousePointer));
    // Looked up again when the mouse moves, or the UI moves under a still mouse.
    engine.input().SetMousePosition({600, 600});
    engine.Step(kDt);
    EXPECT_FALSE(es.IsPointerOverUI());
    // The mouse stays at (600, 600) while the button moves under it. A result kept until the next
    // mouse move would still say no.
    button->rect().anchoredPosition = {600, 600, 0};
    engine.Step(kDt);
    EXPECT_TRUE(es.IsPointerOverUI());
}

TEST_F(EventSystemTest, DraggingAListCancelsTheClickAndLongPressIsReported) {
    Transform* root = MakeCanvas("HUD")->transform();
    GameObject* view = Box("List", root, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1080, 1000});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    // Pinned to the top of the list and 3000 high in a 1000 high view, so at scroll position 0 the
    // upper third shows.
    GameObject* content = Box("Content", view->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 3000});
    scroll->content = content->transform();
    scroll->horizontal = false;
    int clicks = 0;
    // Its y of 2900 is 100 below the content's top. That top sits at screen y 1000, so the item is
    // at 900.
    MakeButton("Item", content->transform(), {540, 2900}, {400, 150}, &clicks);
    auto* events = GameObject::Find("HUD/List/Content/Item")->AddComponent<PointerEvents>();
    int longPresses = 0;
    (void)events->onLongPress.Subscribe(events, [&](const PointerEventData&) { ++longPresses; });

    // Item centre on screen: the content's top is at the list's top (1000).
    Drag(engine, {540, 900}, {540, 1200});
    EXPECT_EQ(clicks, 0);
    // Let go while moving: it glides on, slows and stops.
    float released = scroll->contentPosition().y;
    // The finger travelled 300 upwards. The bound leaves some slack, as the content need not
    // follow the whole way.
    EXPECT_GT(released, 250);
    for (int i = 0; i < 20; ++i) engine.Step(kDt);
    EXPECT_GT(scroll->contentPosition().y, released + 20);
    for (int i = 0; i < 300; ++i) engine.Step(kDt);
    // Exactly zero: the glide has to end and not just become very small.
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));

    scroll->StopMovement();
    // Puts the item back at screen y 900, where the next tap expects it.
    scroll->SetContentPosition({0, 0});
    engine.Step(kDt);
    Tap(engine, {540, 900});
    EXPECT_EQ(clicks, 1);

    // Content outside the viewport is clipped: neither drawn there nor tappable.
    int hidden = 0;
    // 100 above the content's top, which is screen y 1100 and so outside the list, whose upper
    // edge is at 1000.
    Button* above = MakeButton("Above", content->transform(), {540, 3100}, {400, 150}, &hidden);
    Tap(engine, {540, 1100});
    EXPECT_EQ(hidden, 0);
    std::vector<UIDrawItem> draw;
    UISystem::Get().CollectDrawList(draw);
    auto it = std::find_if(draw.begin(), draw.end(), [&](const UIDrawItem& d) { return d.graphic->gameObject() == above->gameObject(); });
    ASSERT_NE(it, draw.end());
    // A clipped button stays in the draw list, marked with the rectangle to cut it to, so the
    // list's own bounds can be checked.
    EXPECT_TRUE(it->clipped);
    ExpectRect(it->clip, {0, 0}, {1080, 1000}, "clipped to the list");

    // Held still past the long-press time: reported once, and no click follows.
    engine.input().BeginTouch(0, {540, 900});
    for (int i = 0; i < 40; ++i) engine.Step(kDt);
    engine.input().EndTouch(0);
    engine.Step(kDt);
    // One report for the whole hold, not one per frame. The single click is the earlier tap's, so
    // lifting the finger added none.
    EXPECT_EQ(longPresses, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, WorldSpaceCanvasesAreHitThroughTheMainCameraUnderOverlays) {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    WireMainCamera();
    Canvas* sign = MakeCanvas("Sign");
    sign->renderMode = CanvasRenderMode::WorldSpace;
    // World units here, not pixels. The sign is 4 by 2 around (3, 1, 0), and the button at (2, 1)
    // from its lower left corner is at that same centre, covering x from 2 to 4.
    sign->transform()->rect().sizeDelta = {4, 2};
    sign->transform()->SetPosition({3, 1, 0});
    int world = 0, overlay = 0;
    MakeButton("Buy", sign->transform(), {2, 1}, {2, 1}, &world);
    Vector2 at(cam->WorldToScreenPoint({3, 1, 0}));
    Tap(engine, at);
    EXPECT_EQ(world, 1);
    Tap(engine, Vector2(cam->WorldToScreenPoint({3, 2.5f, 0})));  // above the button
    EXPECT_EQ(world, 1);
    // Turned, it is hit where the ray meets its plane: the ray to the button's centre still
    // reaches it, a point to its side no longer does.
    sign->transform()->SetEulerAngles({0, 60, 0});
    Tap(engine, at);
    EXPECT_EQ(world, 2);
    Tap(engine, Vector2(cam->WorldToScreenPoint({3.9f, 1, 0})));
    EXPECT_EQ(world, 2);
    sign->transform()->SetEulerAngles({0, 0, 0});
    // Facing the camera, the button reaches x = 4 and 3.9 is a hit. Turned by 60 degrees, its half
    // width of 1 spans only 0.5 along x, so the same tap missed.
    Tap(engine, Vector2(cam->WorldToScreenPoint({3.9f, 1, 0})));
    EXPECT_EQ(world, 3);
    // Placed at the sign's own screen position. The overlay takes the tap, and the world count
    // stays at 3.
    MakeButton("Menu", MakeCanvas("HUD")->transform(), at, {100, 100}, &overlay);
    Tap(engine, at);
    EXPECT_EQ(std::make_pair(world, overlay), std::make_pair(3, 1));
}

TEST_F(EventSystemTest, ObjectsDestroyedMidPressAreDroppedQuietly) {
    Transform* root = MakeCanvas("HUD")->transform();
    int clicks = 0;
    Button* b = MakeButton("B", root, {300, 300}, {200, 200}, &clicks);
    engine.input().BeginTouch(0, {300, 300});
    engine.Step(kDt);
    // The finger is still down on the button. The move and the lift that follow must cope with a
    // press whose target is gone, and must not click.
    Destroy(b->gameObject());
    engine.Step(kDt);
    engine.input().MoveTouch(0, {500, 500});
    engine.Step(kDt);
    engine.input().EndTouch(0);
    engine.Step(kDt);
    EXPECT_EQ(clicks, 0);
    // With the only canvas gone a tap finds nothing to hit, and a scripted click on null returns
    // false.
    Destroy(root->gameObject());
    Tap(engine, {300, 300});
    EXPECT_FALSE(EventSystem::Get().IsPointerOverUI());
    EXPECT_FALSE(EventSystem::Get().Click(nullptr));
}
