#pragma once
// On-screen joysticks. The object is the touch area (it gets a transparent image if it has no
// graphic); `background` is the ring and `handle` the knob inside it. Input is a direction of
// length at most 1, with a dead zone. Besides the finger it can come from the headless input
// script (SetInput, or the input state's named axis) and from the keyboard (WASD, arrows).
#include <string>

#include "engine/core/FieldCodecs.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

enum class JoystickAxes { Both, Horizontal, Vertical };

class Joystick : public Component, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    Ref<Transform> background;
    Ref<Transform> handle;
    float handleRange = 1;  // how far the knob travels, in ring radii
    float deadZone = 0;     // shorter input reads as none
    JoystickAxes axes = JoystickAxes::Both;
    bool keyboard = true;
    std::string axisName = "Joystick";  // input-state axis the input script holds

    // The input in effect: the finger, else SetInput, else the named axis, else the keys.
    Vector2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    float Magnitude() const { return glm::length(Direction()); }
    bool isHeld() const { return pointerId_ != kNoPointer; }

    // Holds a direction until cleared (length clamped to 1; non-finite refused).
    void SetInput(Vector2 v);
    // Zero input at once: the finger must move again, the script set a new value or the
    // axis change, and the keys be pressed afresh before anything reads again.
    void ClearInput();

    void Awake() override;
    void Update() override;  // notices released keys and dropped axes between reads
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    bool WantsImmediateDrag() const override { return true; }
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override {}

protected:
    template <typename T>
    static void DescribeJoystick(TypeBuilder<T>& t) {
        t.Field("background", &Joystick::background);
        t.Field("handle", &Joystick::handle);
        t.Field("handleRange", &Joystick::handleRange);
        t.Field("deadZone", &Joystick::deadZone);
        t.Field("axes", &Joystick::axes);
        t.Field("keyboard", &Joystick::keyboard);
        t.Field("axisName", &Joystick::axisName);
    }
    // Hooks of the variants.
    virtual void OnPress(Vector2 screen) = 0;
    virtual void OnRelease() = 0;
    // Past this many radii the variant may move the ring (OnPastRing gets the pixels past it).
    virtual float PastThreshold() const { return 1e30f; }
    virtual void OnPastRing(Vector2 /*overflowPixels*/) {}

    void Track(Vector2 screen);
    float RadiusPixels() const;
    Vector2 CenterPixels() const;
    void PlaceHandle();

    static constexpr int kNoPointer = -1000;
    int pointerId_ = kNoPointer;
    Vector2 pointer_{0, 0};  // finger input, raw
    bool hasScript_ = false;
    Vector2 script_{0, 0};
    mutable bool axisMuted_ = false;
    Vector2 mutedAxis_{0, 0};
    mutable bool keysMuted_ = false;

private:
    Vector2 Shape(Vector2 v) const;
    Vector2 KeyInput() const;
};

// Hidden until a finger comes down on its area, then appears centred under it.
class FloatingJoystick : public Joystick {
public:
    static void Describe(TypeBuilder<FloatingJoystick>& t) { DescribeJoystick(t); }
    void Start() override;

protected:
    void OnPress(Vector2 screen) override;
    void OnRelease() override;
};

// Jumps under the finger and follows it when the finger goes past `moveThreshold` radii.
class DynamicJoystick : public Joystick {
public:
    float moveThreshold = 1;

    static void Describe(TypeBuilder<DynamicJoystick>& t) {
        DescribeJoystick(t);
        t.Field("moveThreshold", &DynamicJoystick::moveThreshold);
    }

protected:
    void OnPress(Vector2 screen) override;
    void OnRelease() override {}
    float PastThreshold() const override { return moveThreshold; }
    void OnPastRing(Vector2 overflowPixels) override;
};

}  // namespace engine

TY_ENUM(engine::JoystickAxes, {engine::JoystickAxes::Both, "Both"}, {engine::JoystickAxes::Horizontal, "Horizontal"},
        {engine::JoystickAxes::Vertical, "Vertical"});
