/*
 * Feeds hand-made SDL events through the input bridge and checks what the engine's InputState then
 * reports, with no window or real device. Frames holds one bridge and one input state across
 * frames, and the tests drive it in the order Begin, Send, End. That order matters: Begin delivers
 * releases kept back from the frame before, Send applies new events at once, and End drops the
 * touches that have ended. The tests cover key mapping, coordinates, taps shorter than a frame,
 * several fingers, and letting go when the pointer is blocked or focus is lost.
 */
#include <gtest/gtest.h>

#include "frontend/InputBridge.h"

using engine::InputState;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;
using frontend::InputBridge;

namespace {

// Only the scancode is filled in and the layout-dependent key symbol stays zero, so a bridge that
// read the symbol would fail these tests.
SDL_Event Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
}
// Mouse positions are in window points with y down, as SDL reports them, not in drawable pixels.
SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1 with y down, so these scale by the
// drawable size and not by the point-to-pixel ratio the mouse needs.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// One frame as the window runs it: held-back releases, the events, then the engine's end of frame.
struct Frames {
    // The bridge must outlive a single frame, since it remembers held-back releases and which SDL
    // finger has which touch number.
    InputBridge bridge;
    InputState in;
    Frames() { bridge.SetViewport(270, 480, 540, 960); }  // a 2x high-density screen
    void Begin() { bridge.BeginFrame(in); }
    void Send(const SDL_Event& e) { bridge.Handle(e, in); }
    void End() { in.EndFrame(); }
    // Looks a touch up by the engine's finger number, not SDL's id; null means no such touch
    // exists in this frame.
    const engine::Touch* Touch(int finger) const {
        for (const auto& t : in.touches())
            if (t.fingerId == finger) return &t;
        return nullptr;
    }
};

}  // namespace

TEST(InputBridgeTest, KeysMapByPhysicalPosition) {
    struct Case {
        SDL_Scancode code;
        KeyCode key;
    };
    // The table includes keys that share a result (Escape and the Back key), digits that must stay
    // apart (top row and keypad), and an unmapped key, which gives None.
    const Case cases[] = {
        {SDL_SCANCODE_W, KeyCode::W},          {SDL_SCANCODE_A, KeyCode::A},
        {SDL_SCANCODE_S, KeyCode::S},          {SDL_SCANCODE_D, KeyCode::D},
        {SDL_SCANCODE_UP, KeyCode::UpArrow},   {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
        {SDL_SCANCODE_X, KeyCode::X},          {SDL_SCANCODE_Z, KeyCode::Z},
        {SDL_SCANCODE_7, KeyCode::Alpha7},     {SDL_SCANCODE_0, KeyCode::Alpha0},
        {SDL_SCANCODE_KP_7, KeyCode::Keypad7}, {SDL_SCANCODE_KP_0, KeyCode::Keypad0},
        {SDL_SCANCODE_ESCAPE, KeyCode::Escape}, {SDL_SCANCODE_AC_BACK, KeyCode::Escape},
        {SDL_SCANCODE_F1, KeyCode::F1},        {SDL_SCANCODE_F12, KeyCode::F12},
        {SDL_SCANCODE_RETURN, KeyCode::Return}, {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
        {SDL_SCANCODE_CAPSLOCK, KeyCode::None},
    };
    for (const Case& c : cases) EXPECT_EQ(InputBridge::KeyOf(c.code), c.key) << SDL_GetScancodeName(c.code);
}

// Window points become drawable pixels with y up; the left button is also finger 0 with
// its phases, so touch-driven code plays with the mouse.
TEST(InputBridgeTest, MouseIsTheMouseAndFingerZero) {
    Frames f;
    f.Begin();
    f.Send(Button(SDL_MOUSEBUTTONDOWN, 10, 20));
    EXPECT_TRUE(f.in.GetMouseButtonDown(0));
    // The point (10, 20) doubles to (20, 40) pixels from the top, and 960 - 40 = 920 from the
    // bottom.
    EXPECT_EQ(f.in.mousePosition(), Vector2(20, 920));
    ASSERT_NE(f.Touch(0), nullptr);
    EXPECT_EQ(f.Touch(0)->phase, TouchPhase::Began);
    f.End();

    f.Begin();
    f.Send(Motion(15, 20));
    ASSERT_NE(f.Touch(0), nullptr);
    // The left button is still down from the frame before, so the motion also moves finger 0.
    EXPECT_EQ(f.Touch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(f.Touch(0)->position, Vector2(30, 920));
    f.End();

    f.Begin();
    f.Send(Button(SDL_MOUSEBUTTONUP, 15, 20));
    EXPECT_TRUE(f.in.GetMouseButtonUp(0));
    EXPECT_EQ(f.Touch(0)->phase, TouchPhase::Ended);
    f.End();
    EXPECT_EQ(f.in.touchCount(), 0);

    f.Begin();
    // SDL numbers the right button 3 but the engine calls it 1, so the buttons need a mapping and
    // not just a subtraction.
    f.Send(Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(f.in.GetMouseButtonDown(1));
    EXPECT_EQ(f.in.touchCount(), 0);  // only the left button touches
}

// A tap faster than a frame: the game still sees the press, and the release a frame later.
TEST(InputBridgeTest, AQuickTapStillShowsItsPress) {
    Frames f;
    f.Begin();
    f.Send(Button(SDL_MOUSEBUTTONDOWN, 5, 5));
    f.Send(Button(SDL_MOUSEBUTTONUP, 5, 5));
    f.Send(Key(SDL_KEYDOWN, SDL_SCANCODE_R));
    f.Send(Key(SDL_KEYUP, SDL_SCANCODE_R));
    f.Send(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    f.Send(Finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    EXPECT_TRUE(f.in.GetMouseButtonDown(0));
    EXPECT_TRUE(f.in.GetMouseButton(0));
    EXPECT_TRUE(f.in.GetKeyDown(KeyCode::R));
    // The key went up within this frame, but reporting that now would hide the press from code
    // that polls once a frame.
    EXPECT_FALSE(f.in.GetKeyUp(KeyCode::R));
    // One touch is finger 0 from the mouse, the other is SDL finger 77.
    ASSERT_EQ(f.in.touchCount(), 2);
    for (const auto& t : f.in.touches()) EXPECT_EQ(t.phase, TouchPhase::Began);
    f.End();

    // No event is sent in this frame; the releases below come from Begin alone.
    f.Begin();
    EXPECT_TRUE(f.in.GetMouseButtonUp(0));
    EXPECT_TRUE(f.in.GetKeyUp(KeyCode::R));
    ASSERT_EQ(f.in.touchCount(), 2);
    for (const auto& t : f.in.touches()) EXPECT_EQ(t.phase, TouchPhase::Ended);
    f.End();
    EXPECT_EQ(f.in.touchCount(), 0);
    EXPECT_FALSE(f.in.GetKey(KeyCode::R));
}

TEST(InputBridgeTest, EachFingerIsItsOwnTouch) {
    Frames f;
    f.Begin();
    // Real fingers are numbered from 1 in the order they land, whatever their SDL ids, because 0
    // belongs to the mouse.
    f.Send(Finger(SDL_FINGERDOWN, 100, 0.5f, 0.25f));
    f.Send(Finger(SDL_FINGERDOWN, 200, 0.1f, 0.9f));
    f.End();
    f.Begin();
    f.Send(Finger(SDL_FINGERMOTION, 200, 0.2f, 0.9f));
    ASSERT_NE(f.Touch(1), nullptr);
    ASSERT_NE(f.Touch(2), nullptr);
    // Half of 540 is 270; a quarter of 960 is 240 from the top, so 720 from the bottom.
    EXPECT_EQ(f.Touch(1)->position, Vector2(270, 720));
    EXPECT_EQ(f.Touch(1)->phase, TouchPhase::Stationary);
    EXPECT_EQ(f.Touch(2)->phase, TouchPhase::Moved);
    EXPECT_NEAR(f.Touch(2)->position.x, 108, 1e-3f);
    // This finger landed in an earlier frame, so its release shows at once and isn't held back.
    f.Send(Finger(SDL_FINGERUP, 100, 0.5f, 0.25f));
    EXPECT_EQ(f.Touch(1)->phase, TouchPhase::Ended);
    f.End();
    EXPECT_EQ(f.in.touchCount(), 1);
    f.Send(Finger(SDL_FINGERMOTION, 999, 0.2f, 0.2f));  // a finger we never saw go down
    EXPECT_EQ(f.in.touchCount(), 1);
}

// While the video overlay shows, the game gets no pointer at all and lets go of what it held;
// focus loss lets go of everything.
TEST(InputBridgeTest, BlockedPointersAndLostFocusLetGo) {
    Frames f;
    f.Begin();
    f.Send(Button(SDL_MOUSEBUTTONDOWN, 5, 5));
    f.Send(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    f.End();

    f.Begin();
    // Blocking releases the held button and its touch inside the call, which is why it takes the
    // input state.
    f.bridge.SetPointerBlocked(true, f.in);
    EXPECT_TRUE(f.in.GetMouseButtonUp(0));
    EXPECT_EQ(f.Touch(0)->phase, TouchPhase::Ended);
    // Presses made while blocked are dropped, not queued for later.
    f.Send(Button(SDL_MOUSEBUTTONDOWN, 8, 8));
    f.Send(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    f.End();
    EXPECT_FALSE(f.in.GetMouseButton(0));
    EXPECT_EQ(f.in.touchCount(), 0);
    EXPECT_TRUE(f.in.GetKey(KeyCode::W));  // keys still drive

    f.Begin();
    f.bridge.SetPointerBlocked(false, f.in);
    // W went down two frames ago, so its release is immediate: key up is reported and the key no
    // longer counts as held in the same frame.
    f.bridge.ReleaseAll(f.in);
    EXPECT_TRUE(f.in.GetKeyUp(KeyCode::W));
    EXPECT_FALSE(f.in.GetKey(KeyCode::W));
}
