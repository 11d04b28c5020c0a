/*
 * Turns key, mouse and touch events into state that game code can poll during a frame. Writers
 * record the held state and latch its transitions, readers query both, and EndFrame then clears
 * the transitions while held keys, buttons and axes stay. EndFrame must therefore run after the
 * frame's readers. Queued clicks and taps are separate: they wait until taken, even across frames.
 * The static Input functions forward to the current engine's state.
 */
#include "engine/core/Input.h"

#include <cctype>
#include <string>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {
namespace {
// Indexed by KeyCode value, so the order must match the enum. The assert below checks only the
// number of entries; two swapped names would still compile.
const char* kNames[] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadEnter",
    "Space", "Tab", "Escape", "Return", "Backspace", "Delete",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Plus", "Minus", "Equals",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(KeyCode::Count));

std::string Lower(std::string_view s) {
    std::string o(s);
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}
}  // namespace

KeyCode KeyFromName(std::string_view name) {
    // A single digit means the top row, not the keypad: "7" gives Alpha0 + 7, which is Alpha7.
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    std::string l = Lower(name);
    // Matching ignores case. Index 0 is left out since "None" and unknown names both end in the
    // fallback.
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i)
        if (Lower(kNames[i]) == l) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

const char* KeyName(KeyCode k) {
    int i = static_cast<int>(k);
    return (i >= 0 && i < static_cast<int>(KeyCode::Count)) ? kNames[i] : "None";
}

void InputState::SetKey(KeyCode k, bool down) {
    int i = static_cast<int>(k);
    if (i <= 0 || i >= kKeys) return;
    // Only a real change sets a transition, so a repeated down event for a held key isn't a new
    // press. A press and release within one frame leaves both down_ and up_ set, with keys_ false.
    if (down && !keys_[i]) down_[i] = true;
    if (!down && keys_[i]) up_[i] = true;
    keys_[i] = down;
}

void InputState::SetMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    if (down && !buttons_[b]) buttonsDown_[b] = true;
    if (!down && buttons_[b]) buttonsUp_[b] = true;
    buttons_[b] = down;
}

void InputState::BeginTouch(int finger, Vector2 pos) {
    for (auto& t : touches_)
        if (t.fingerId == finger) {
            // Reusing the entry keeps one touch per finger and drops its old delta.
            t = Touch{finger, pos, {0, 0}, TouchPhase::Began};
            return;
        }
    touches_.push_back(Touch{finger, pos, {0, 0}, TouchPhase::Began});
}

void InputState::MoveTouch(int finger, Vector2 pos) {
    for (auto& t : touches_)
        if (t.fingerId == finger) {
            // Deltas add up within a frame: moves from (10,10) to (13,10) and then (13,14) give
            // (3,4).
            t.deltaPosition += pos - t.position;
            t.position = pos;
            // A new touch stays Began for its first frame even if it moves, so readers don't miss
            // the start.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
    BeginTouch(finger, pos);
}

// The touch stays in the list as Ended so readers can see it; EndFrame removes it. An unknown
// finger is ignored.
void InputState::EndTouch(int finger) {
    for (auto& t : touches_)
        if (t.fingerId == finger) t.phase = TouchPhase::Ended;
}

void InputState::EndFrame() {
    for (int i = 0; i < kKeys; ++i) down_[i] = up_[i] = false;
    for (int b = 0; b < 3; ++b) buttonsDown_[b] = buttonsUp_[b] = false;
    scroll_ = 0;
    // Finished touches must go before the loop below, which would otherwise turn them into
    // Stationary ones.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
}

void InputState::QueueClick(GameObject* target) { clicks_.emplace_back(target); }
void InputState::QueueTap(GameObject* target) { taps_.emplace_back(target); }
// Hands over the whole queue and leaves it empty, so a second call gets only clicks queued since.
std::vector<Ref<GameObject>> InputState::TakeClicks() { return std::exchange(clicks_, {}); }
std::vector<Ref<GameObject>> InputState::TakeTaps() { return std::exchange(taps_, {}); }

// Drops held keys, axes and queued clicks too, without reporting any key as released.
void InputState::Reset() { *this = InputState(); }

bool InputState::GetKey(KeyCode k) const {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeys && keys_[i];
}
bool InputState::GetKeyDown(KeyCode k) const {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeys && down_[i];
}
bool InputState::GetKeyUp(KeyCode k) const {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeys && up_[i];
}
// Counts presses that began this frame; held keys and mouse buttons don't count.
bool InputState::AnyKeyDown() const {
    for (int i = 1; i < kKeys; ++i)
        if (down_[i]) return true;
    return false;
}
// Takes a position in the list, not a finger id; positions can shift when EndFrame removes
// touches.
Touch InputState::GetTouch(int i) const {
    if (i < 0 || i >= touchCount()) return Touch{};
    return touches_[static_cast<size_t>(i)];
}

InputState& Input::State() { return Engine::Current().input(); }
bool Input::GetKey(KeyCode k) { return State().GetKey(k); }
bool Input::GetKeyDown(KeyCode k) { return State().GetKeyDown(k); }
bool Input::GetKeyUp(KeyCode k) { return State().GetKeyUp(k); }
Vector2 Input::mousePosition() { return State().mousePosition(); }
bool Input::GetMouseButton(int b) { return State().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return State().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return State().GetMouseButtonUp(b); }
int Input::touchCount() { return State().touchCount(); }
Touch Input::GetTouch(int i) { return State().GetTouch(i); }

}  // namespace engine
