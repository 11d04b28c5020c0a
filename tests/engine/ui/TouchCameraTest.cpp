/*
 * Steers a camera with simulated fingers and the scroll wheel and checks the ground point it looks
 * at, its distance from that point and its position. The fixture puts the camera at a known pose
 * with bounds and a zoom range, and wires screen rays to the main camera. Input is set first and
 * takes effect in the following step, so gestures are spread over several frames.
 */
#include "UiTestKit.h"
#include "engine/ui/TouchCameraController.h"

using namespace engine;
using namespace uikit;

namespace {
struct TouchCameraTest : ::testing::Test {
    Engine engine;
    Camera* cam = nullptr;
    TouchCameraController* touch = nullptr;

    void SetUp() override {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        // Pitched 45 degrees down from 20 up and 20 back, the camera looks at the origin from
        // sqrt(400 + 400), about 28.28 away.
        go->transform()->SetPositionAndRotation({0, 20, -20}, math::Euler(45, 0, 0));
        cam = go->AddComponent<Camera>();
        touch = go->AddComponent<TouchCameraController>();
        touch->boundsMin = {-30, -30};
        touch->boundsMax = {30, 30};
        touch->minDistance = 10;
        touch->maxDistance = 60;
        WireMainCamera();
        engine.Step(kDt);
    }
    // Follows the screen ray to the plane y = 0. The ray must not run level, or this divides by
    // zero.
    Vector3 Ground(Vector2 screen) {
        Ray r = cam->ScreenPointToRay(screen);
        return r.GetPoint(-r.origin.y / r.direction.y);
    }
};
}  // namespace

TEST_F(TouchCameraTest, DraggingKeepsTheGroundUnderTheFingerInsideTheBounds) {
    EXPECT_LT(glm::length(touch->FocusPoint()), 1e-3f);
    Vector3 grabbed = Ground({540, 900});
    Drag(engine, {540, 900}, {700, 1300}, 8);
    EXPECT_LT(glm::length(Ground({700, 1300}) - grabbed), 1e-2f);
    EXPECT_NEAR(cam->transform()->position().y, 20, 1e-4f);

    // Far past the edge: the point looked at stops at the bounds.
    for (int i = 0; i < 6; ++i) Drag(engine, {540, 1800}, {540, 100}, 4);
    EXPECT_NEAR(touch->FocusPoint().z, 30, 1e-3f);
}

TEST_F(TouchCameraTest, PinchAndWheelZoomWithinTheDistanceRange) {
    const float start = touch->Distance();
    EXPECT_NEAR(start, std::sqrt(800.0f), 1e-3f);
    InputState& in = engine.input();
    in.BeginTouch(0, {490, 960});
    in.BeginTouch(1, {590, 960});
    // This frame records the starting gap of 100. Doubling it to 200 halves the distance to about
    // 14.14; a gap of 1000 would then give about 2.8, which stops at 10.
    engine.Step(kDt);
    in.MoveTouch(0, {440, 960});
    in.MoveTouch(1, {640, 960});
    engine.Step(kDt);
    EXPECT_NEAR(touch->Distance(), start / 2, 1e-2f);
    in.MoveTouch(0, {40, 960});
    in.MoveTouch(1, {1040, 960});
    engine.Step(kDt);
    EXPECT_NEAR(touch->Distance(), 10, 1e-3f);  // the closest allowed
    in.EndTouch(0);
    in.EndTouch(1);
    engine.Step(kDt);

    in.AddScroll(-5);
    engine.Step(kDt);
    EXPECT_NEAR(touch->Distance(), 15, 1e-2f);
    touch->SetEnabled(false);
    in.AddScroll(-5);
    engine.Step(kDt);
    EXPECT_NEAR(touch->Distance(), 15, 1e-2f);  // switched off
}

TEST_F(TouchCameraTest, ButtonsKeepTheirFingersAndFocusAndLongPressWork) {
    Transform* root = MakeCanvas("HUD")->transform();
    int clicks = 0;
    MakeButton("Close", root, {540, 200}, {300, 200}, &clicks);
    Vector3 before = cam->transform()->position();
    // The press starts on the button and ends well above it, so the camera must stay put and, as
    // the last check shows, no click is counted.
    Drag(engine, {540, 200}, {540, 900}, 6);
    EXPECT_EQ(cam->transform()->position(), before);

    std::vector<Vector2> presses;
    auto sub = touch->onLongPress.Subscribe([&](Vector2 p) { presses.push_back(p); });
    engine.input().BeginTouch(0, {800, 1200});
    // A full second of holding still must report one long press, not one per frame.
    for (int i = 0; i < 60; ++i) engine.Step(kDt);
    engine.input().EndTouch(0);
    engine.Step(kDt);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], Vector2(800, 1200));
    EXPECT_EQ(cam->transform()->position(), before);

    touch->FocusOn(Vector3(10, 0, 10));
    EXPECT_TRUE(touch->isFocusing());
    // After 15 frames, a quarter of a second, the glide must be under way but unfinished; 30 more
    // must complete it. The target lies inside the bounds, so they don't cut it short.
    for (int i = 0; i < 15; ++i) engine.Step(kDt);
    Vector3 half = touch->FocusPoint();
    EXPECT_GT(half.x, 1);
    EXPECT_LT(half.x, 9);
    for (int i = 0; i < 30; ++i) engine.Step(kDt);
    EXPECT_FALSE(touch->isFocusing());
    EXPECT_LT(glm::length(touch->FocusPoint() - Vector3(10, 0, 10)), 1e-3f);
    EXPECT_EQ(clicks, 0);
}
