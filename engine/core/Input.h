#pragma once
// Input state for the frame: keys, mouse and touches. Written by the front end or the
// headless input script, read by the game.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;

enum class KeyCode : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus, KeypadEnter,
    Space, Tab, Escape, Return, Backspace, Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Plus, Minus, Equals,
    Count
};

// "W", "Space", "KeypadPlus", "Alpha7", "7" -> key; None when unknown.
KeyCode KeyFromName(std::string_view name);
const char* KeyName(KeyCode k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

class InputState {
public:
    // Writers.
    void SetKey(KeyCode k, bool down);
    void SetMousePosition(Vector2 p) { mouse_ = p; }
    void SetMouseButton(int button, bool down);
    void AddScroll(float dy) { scroll_ += dy; }
    void BeginTouch(int finger, Vector2 pos);
    void MoveTouch(int finger, Vector2 pos);
    void EndTouch(int finger);
    // Named axes set by the input script (e.g. "Joystick"); they hold until cleared.
    void SetAxis(const std::string& name, Vector2 v) { axes_[name] = v; }
    void ClearAxis(const std::string& name) { axes_.erase(name); }
    bool HasAxis(const std::string& name) const { return axes_.count(name) > 0; }
    Vector2 GetAxis(const std::string& name) const {
        auto it = axes_.find(name);
        return it == axes_.end() ? Vector2(0, 0) : it->second;
    }
    // Clicks on UI objects and taps on world objects asked for by the input script; taken by
    // the UI event system and the game's world-tap handler during the frame.
    void QueueClick(GameObject* target);
    void QueueTap(GameObject* target);
    std::vector<Ref<GameObject>> TakeClicks();
    std::vector<Ref<GameObject>> TakeTaps();

    // Clears per-frame transitions; touches advance their phase. Called at the end of a frame.
    void EndFrame();
    void Reset();

    // Readers.
    bool GetKey(KeyCode k) const;
    bool GetKeyDown(KeyCode k) const;
    bool GetKeyUp(KeyCode k) const;
    bool AnyKeyDown() const;
    Vector2 mousePosition() const { return mouse_; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && buttons_[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && buttonsDown_[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && buttonsUp_[b]; }
    float scrollDelta() const { return scroll_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Checked: out of range gives a default touch.
    Touch GetTouch(int i) const;
    const std::vector<Touch>& touches() const { return touches_; }

private:
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    bool keys_[kKeys] = {};
    bool down_[kKeys] = {};
    bool up_[kKeys] = {};
    Vector2 mouse_{0, 0};
    bool buttons_[3] = {};
    bool buttonsDown_[3] = {};
    bool buttonsUp_[3] = {};
    float scroll_ = 0;
    std::vector<Touch> touches_;
    std::map<std::string, Vector2> axes_;
    std::vector<Ref<GameObject>> clicks_;
    std::vector<Ref<GameObject>> taps_;
};

// Static access to the current engine's input.
struct Input {
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static Vector2 mousePosition();
    static bool GetMouseButton(int b);
    static bool GetMouseButtonDown(int b);
    static bool GetMouseButtonUp(int b);
    static int touchCount();
    static Touch GetTouch(int i);
    static InputState& State();
};

}  // namespace engine
