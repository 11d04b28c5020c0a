/*
 * Translates SDL events into calls on the engine's input state and stretches very short presses so
 * they last into the next frame. BeginFrame opens each frame: it applies the releases held over
 * and forgets which presses were new, after which Handle takes the events one by one. The pressed
 * and begun records hold what went down since then, and the Release methods consult them: a new
 * press has its release queued in the late lists, an older one is let go at once. Pointer
 * positions depend on the sizes last given to SetViewport.
 */
#include "frontend/InputBridge.h"

#include <algorithm>

namespace frontend {

using engine::KeyCode;
using engine::Vector2;

namespace {
// Works only where both enums number a range without gaps: SDL_SCANCODE_C is 2 past A, so it
// becomes KeyCode::A + 2.
KeyCode Offset(KeyCode first, int by) { return static_cast<KeyCode>(static_cast<int>(first) + by); }
bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}  // namespace

KeyCode InputBridge::KeyOf(SDL_Scancode s) {
    // Physical keys, so WASD sits under the same fingers on every layout.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Offset(KeyCode::A, s - SDL_SCANCODE_A);
    // Zero is left to the switch, here and on the keypad, because SDL numbers it after 9.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return Offset(KeyCode::Alpha1, s - SDL_SCANCODE_1);
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return Offset(KeyCode::Keypad1, s - SDL_SCANCODE_KP_1);
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return Offset(KeyCode::F1, s - SDL_SCANCODE_F1);
    switch (s) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // a device's back key
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_MINUS: return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
        default: return KeyCode::None;
    }
}

int InputBridge::ButtonOf(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

void InputBridge::SetViewport(int ww, int wh, int pw, int ph) {
    pixelWidth_ = std::max(pw, 1);
    pixelHeight_ = std::max(ph, 1);
    // A window 540 points wide with 1080 pixels gives a scale of 2. A zero window size falls back
    // to 1 instead of dividing by zero.
    sx_ = ww > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(ww) : 1;
    sy_ = wh > 0 ? static_cast<float>(pixelHeight_) / static_cast<float>(wh) : 1;
}

Vector2 InputBridge::FromWindow(float x, float y) const {
    // SDL counts y down from the top, the engine up from the bottom: with 1920 pixels and a scale
    // of 2, y=100 becomes 1720.
    return {x * sx_, static_cast<float>(pixelHeight_) - y * sy_};
}

Vector2 InputBridge::FromNormalized(float x, float y) const {
    // Touch positions arrive as fractions of the window: y=0.25 at 1920 pixels becomes 1440.
    return {x * static_cast<float>(pixelWidth_), (1 - y) * static_cast<float>(pixelHeight_)};
}

void InputBridge::BeginFrame(engine::InputState& in) {
    // Has to come before the new events, or a key pressed again this frame would be let go by the
    // old release.
    for (KeyCode k : lateKeys_) in.SetKey(k, false);
    for (int b : lateButtons_) {
        in.SetMouseButton(b, false);
        if (b == 0) in.EndTouch(kMouseFinger);
    }
    for (int f : lateFingers_) in.EndTouch(f);
    lateKeys_.clear();
    lateButtons_.clear();
    lateFingers_.clear();
    if (fingers_.empty()) nextFinger_ = 1;  // small ids again once every finger has lifted
    pressedKeys_.clear();
    std::fill(std::begin(pressedButtons_), std::end(pressedButtons_), false);
    begunFingers_.clear();
}

void InputBridge::Release(engine::InputState& in, KeyCode k) {
    if (std::find(pressedKeys_.begin(), pressedKeys_.end(), k) != pressedKeys_.end()) lateKeys_.push_back(k);
    else in.SetKey(k, false);
}

void InputBridge::ReleaseButton(engine::InputState& in, int b) {
    // `b` indexes three entries, so it must be 0 to 2; ButtonOf's -1 has to be filtered out
    // earlier.
    if (pressedButtons_[b]) {
        lateButtons_.push_back(b);
        return;
    }
    in.SetMouseButton(b, false);
    if (b == 0) in.EndTouch(kMouseFinger);
}

void InputBridge::ReleaseFinger(engine::InputState& in, int f) {
    if (Contains(begunFingers_, f)) lateFingers_.push_back(f);
    else in.EndTouch(f);
}

bool InputBridge::Handle(const SDL_Event& e, engine::InputState& in) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A repeat would count a held key as newly pressed and hold its release back a frame.
            if (e.key.repeat) return true;
            KeyCode k = KeyOf(e.key.keysym.scancode);
            // The scancode table has no main-block plus key, so a layout that has one is
            // recognised by its symbol.
            if (k == KeyCode::None && e.key.keysym.sym == SDLK_PLUS) k = KeyCode::Plus;
            if (k == KeyCode::None) return true;
            if (e.type == SDL_KEYDOWN) {
                in.SetKey(k, true);
                pressedKeys_.push_back(k);
            } else {
                Release(in, k);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            // SDL also sends touches as mouse events under this id; taking them would count each
            // touch twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID || blocked_) return true;
            Vector2 p = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            in.SetMousePosition(p);
            if (in.GetMouseButton(0)) in.MoveTouch(kMouseFinger, p);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || blocked_) return true;
            int b = ButtonOf(e.button.button);
            if (b < 0) return true;
            Vector2 p = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            in.SetMousePosition(p);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                in.SetMouseButton(b, true);
                pressedButtons_[b] = true;
                if (b == 0) in.BeginTouch(kMouseFinger, p);
            } else if (in.GetMouseButton(b)) {
                // Reached only while the button is down, so a release whose press was blocked does
                // nothing. The move comes first so the touch ends where the button was let go.
                if (b == 0) in.MoveTouch(kMouseFinger, p);
                ReleaseButton(in, b);
            }
            return true;
        }
        case SDL_MOUSEWHEEL:
            // Prefers the fractional amount and falls back to whole steps when that is zero.
            if (!blocked_) in.AddScroll(e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y));
            return true;
        case SDL_FINGERDOWN: {
            if (blocked_) return true;
            // SDL's finger ids can be arbitrary numbers; the game gets small ones from 1, as 0
            // belongs to the mouse.
            int id = nextFinger_++;
            fingers_[e.tfinger.fingerId] = id;
            in.BeginTouch(id, FromNormalized(e.tfinger.x, e.tfinger.y));
            begunFingers_.push_back(id);
            return true;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            // Needs no test for blocking: that empties the map, and no finger is added while it
            // lasts.
            if (it != fingers_.end()) in.MoveTouch(it->second, FromNormalized(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) return true;
            in.MoveTouch(it->second, FromNormalized(e.tfinger.x, e.tfinger.y));
            ReleaseFinger(in, it->second);
            fingers_.erase(it);
            return true;
        }
        default: return false;
    }
}

void InputBridge::ReleasePointers(engine::InputState& in) {
    for (int b = 0; b < 3; ++b)
        if (in.GetMouseButton(b)) ReleaseButton(in, b);
    // Fingers begun this frame still end in the next one, but the map is emptied now, so later
    // events for them find nothing.
    for (auto& [sdl, id] : fingers_) ReleaseFinger(in, id);
    fingers_.clear();
}

void InputBridge::ReleaseAll(engine::InputState& in) {
    ReleasePointers(in);
    // Goes through Release, so a key pressed in this very frame still reads as down until the next
    // BeginFrame.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        if (in.GetKey(static_cast<KeyCode>(k))) Release(in, static_cast<KeyCode>(k));
}

void InputBridge::SetPointerBlocked(bool blocked, engine::InputState& in) {
    // Pointers are let go on the change to blocked, because their own release events are ignored
    // or unmatched from then on. One still held when the block ends stays released until it is
    // pressed again.
    if (blocked && !blocked_) ReleasePointers(in);
    blocked_ = blocked;
}

}  // namespace frontend
