#pragma once
// SDL events into the engine's input state: keys, the mouse (also as touch finger 0, since
// the game is played by touch), real touches with their phases, and the wheel. Positions
// become pixels of the drawable with the origin at the bottom left. A press and release
// inside one frame keeps its release for the next frame, so the game sees the press.
#include <map>
#include <vector>

#include <SDL.h>

#include "engine/core/Input.h"

namespace frontend {

class InputBridge {
public:
    static constexpr int kMouseFinger = 0;

    // Window size in points (mouse events) and the drawable's size in pixels.
    void SetViewport(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    engine::Vector2 FromWindow(float x, float y) const;
    engine::Vector2 FromNormalized(float x, float y) const;

    // Applies the releases held back from the frame before. Call before polling.
    void BeginFrame(engine::InputState& in);
    // False when the event isn't input.
    bool Handle(const SDL_Event& e, engine::InputState& in);
    // Lets go of every key, button and finger (focus lost).
    void ReleaseAll(engine::InputState& in);
    // While blocked (an overlay owns the screen) pointer events don't reach the game.
    void SetPointerBlocked(bool blocked, engine::InputState& in);
    bool pointerBlocked() const { return blocked_; }

    static engine::KeyCode KeyOf(SDL_Scancode code);
    static int ButtonOf(Uint8 sdlButton);  // -1 for buttons the game doesn't know

private:
    void ReleasePointers(engine::InputState& in);
    void Release(engine::InputState& in, engine::KeyCode key);
    void ReleaseButton(engine::InputState& in, int button);
    void ReleaseFinger(engine::InputState& in, int finger);

    float sx_ = 1, sy_ = 1;  // pixels per point
    int pixelWidth_ = 1, pixelHeight_ = 1;
    bool blocked_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    std::vector<engine::KeyCode> pressedKeys_;  // this frame
    bool pressedButtons_[3] = {};
    std::vector<int> begunFingers_;
    std::vector<engine::KeyCode> lateKeys_;  // releases for the next frame
    std::vector<int> lateButtons_;
    std::vector<int> lateFingers_;
};

}  // namespace frontend
