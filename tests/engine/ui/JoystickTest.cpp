/*
 * Feeds simulated touches, keys and axis values into the engine's input state and checks the
 * direction a stick reports. Each test builds its stick on a fresh engine, changes the input, then
 * steps a frame where touches or keys have to be picked up; script and axis values are read back
 * with no step between. Directions are pixels from the ring's centre divided by its radius, with a
 * length of at most 1.
 */
#include "UiTestKit.h"
#include "engine/ui/Joystick.h"

using namespace engine;
using namespace uikit;

namespace {
struct JoystickTest : ::testing::Test {
    Engine engine;
    // Declared after the engine because members are initialised in order, so the engine exists
    // before the canvas is created.
    Transform* root = MakeCanvas("HUD")->transform();

    // A bottom-half touch area with a ring of radius 150 and a knob.
    template <typename T>
    T* Make() {
        GameObject* area = Box("Stick", root, {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* j = area->AddComponent<T>();
        Transform* ring = Box("Ring", area->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300})->transform();
        Transform* knob = Box("Knob", ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100})->transform();
        // Both parts are assigned before the first step, so the stick's first frame already has
        // its ring and knob.
        j->background = ring;
        j->handle = knob;
        engine.Step(kDt);
        return j;
    }
    void Expect(Vector2 got, Vector2 want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    }
};
}  // namespace

TEST_F(JoystickTest, FloatingStickAppearsUnderTheFingerAndReadsItsDirection) {
    auto* j = Make<FloatingJoystick>();
    j->deadZone = 0.2f;
    GameObject* ring = j->background->gameObject();
    EXPECT_FALSE(ring->activeSelf());

    const Vector2 down{300, 400};
    engine.input().BeginTouch(0, down);
    engine.Step(kDt);
    EXPECT_TRUE(ring->activeSelf());
    Expect(ui::ScreenRect(j->background.Get()).center(), down, "ring centred under the finger");

    struct Case {
        Vector2 offset;  // pixels from where the finger came down
        Vector2 dir;
    };
    const Case cases[] = {
        {{75, 0}, {0.5f, 0}},
        {{0, -300}, {0, -1}},          // past the ring: full length
        {{15, 0}, {0, 0}},             // inside the dead zone
        {{45, 0}, {0.3f, 0}},          // just past it, not rescaled
        {{90, 120}, {0.6f, 0.8f}},
    };
    // With a radius of 150, 75 pixels give 0.5 and 300 would give 2 but is cut to 1. 15 pixels
    // give 0.1, under the dead zone of 0.2, and read as zero, while 45 give 0.3 unchanged.
    for (const Case& c : cases) {
        engine.input().MoveTouch(0, down + c.offset);
        engine.Step(kDt);
        Expect(j->Direction(), c.dir, std::to_string(c.offset.x) + "," + std::to_string(c.offset.y));
    }
    // The last case leaves the finger at {90, 120}, exactly on the rim, so the knob sits there and
    // the magnitude is 1.
    Expect(Vector2(j->handle->rect().anchoredPosition), Vector2(0.6f, 0.8f) * 150.0f, "knob follows");
    EXPECT_FLOAT_EQ(j->Magnitude(), 1.0f);

    engine.input().EndTouch(0);
    engine.Step(kDt);
    Expect(j->Direction(), {0, 0}, "released");
    EXPECT_FALSE(ring->activeSelf());
}

TEST_F(JoystickTest, ClearInputHoldsEachSourceAtZeroUntilItChanges) {
    auto* j = Make<FloatingJoystick>();
    InputState& in = engine.input();

    // The finger.
    in.BeginTouch(0, {300, 400});
    engine.Step(kDt);
    in.MoveTouch(0, {375, 400});
    engine.Step(kDt);
    j->ClearInput();
    engine.Step(kDt);
    Expect(j->Direction(), {0, 0}, "finger held still after a clear");
    // The clear doesn't move the ring's centre: measured from the first touch at {300, 400}, this
    // is 75 up, or 0.5.
    in.MoveTouch(0, {300, 475});
    engine.Step(kDt);
    Expect(j->Direction(), {0, 0.5f}, "finger moved again");
    in.EndTouch(0);
    engine.Step(kDt);

    // Keys, then the script's value over them, then the input state's axis.
    in.SetKey(KeyCode::W, true);
    in.SetKey(KeyCode::D, true);
    engine.Step(kDt);
    Expect(j->Direction(), {0.70710677f, 0.70710677f}, "W+D");
    j->SetInput({0, -1});
    Expect(j->Direction(), {0, -1}, "script wins over keys");
    j->ClearInput();
    Expect(j->Direction(), {0, 0}, "cleared while keys still held");
    // The cleared keys are let go and a frame passes with none held, so the next press counts as a
    // change.
    in.SetKey(KeyCode::D, false);
    in.SetKey(KeyCode::W, false);
    engine.Step(kDt);
    in.SetKey(KeyCode::LeftArrow, true);
    engine.Step(kDt);
    Expect(j->Direction(), {-1, 0}, "keys pressed afresh");
    in.SetKey(KeyCode::LeftArrow, false);

    in.SetAxis("Joystick", {1, 0});
    Expect(j->Direction(), {1, 0}, "axis");
    j->ClearInput();
    Expect(j->Direction(), {0, 0}, "same axis value after a clear");
    in.SetAxis("Joystick", {0, 0.5f});
    Expect(j->Direction(), {0, 0.5f}, "new axis value");
    in.ClearAxis("Joystick");
    Expect(j->Direction(), {0, 0}, "nothing held");
}

TEST_F(JoystickTest, DynamicStickDragsItsRingAlongBehindTheFinger) {
    auto* j = Make<DynamicJoystick>();
    engine.input().BeginTouch(0, {600, 300});
    engine.Step(kDt);
    Expect(ui::ScreenRect(j->background.Get()).center(), {600, 300}, "ring jumps to the finger");
    engine.input().MoveTouch(0, {900, 300});
    engine.Step(kDt);
    Expect(ui::ScreenRect(j->background.Get()).center(), {750, 300}, "finger kept on the rim");
    Expect(j->Direction(), {1, 0}, "full right");
    // The ring's centre is now {750, 300}, so this is straight up by 75. Measured from the first
    // touch at x = 600 it would point mostly right.
    engine.input().MoveTouch(0, {750, 375});
    engine.Step(kDt);
    Expect(j->Direction(), {0, 0.5f}, "measured from the moved ring");
}
