#pragma once
// Widgets that take pointer input and can be made non-interactable: buttons, toggles (and
// their groups) and sliders.
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    bool interactable = true;

    // Its own flag, active and enabled, and no canvas group above turns interaction off.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    void Awake() override;
    void OnDisable() override { pressed_ = false; }
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override { pressed_ = false; }

protected:
    template <typename T>
    static void DescribeSelectable(TypeBuilder<T>& t) {
        t.Field("interactable", &Selectable::interactable);
    }
    bool pressed_ = false;
};

// A method of a component, called by name: how content files wire a button to its screen.
struct BoundCall {
    Ref<GameObject> target;
    std::string component;  // type name; empty: the first component that has the method
    std::string method;

    static void Describe(TypeBuilder<BoundCall>& t) {
        t.Field("target", &BoundCall::target);
        t.Field("component", &BoundCall::component);
        t.Field("method", &BoundCall::method);
    }
    // False (logged) when the object, component or method is missing.
    bool Invoke() const;
};

class Button : public Selectable, public PointerClickHandler {
public:
    Event<> onClick;
    std::vector<BoundCall> calls;  // run after onClick's subscribers

    static void Describe(TypeBuilder<Button>& t) {
        DescribeSelectable(t);
        t.Field("onClick", &Button::calls);
        t.Method("Press", &Button::Press);
    }
    void OnPointerClick(PointerEventData&) override { Press(); }
    // Clicks it in code; nothing while not interactable.
    void Press();
};

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
public:
    Ref<ToggleGroup> group;
    Ref<GameObject> checkmark;  // shown while on
    Event<bool> onValueChanged;

    static void Describe(TypeBuilder<Toggle>& t) {
        DescribeSelectable(t);
        t.Field("isOn", &Toggle::isOn_);
        t.Field("group", &Toggle::group);
        t.Field("checkmark", &Toggle::checkmark);
    }

    bool isOn() const { return isOn_; }
    // In a group that can't be switched off, turning off the one that is on is refused.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData&) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    bool isOn_ = false;
};

// At most one of its toggles is on; exactly one unless switching off is allowed.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    static void Describe(TypeBuilder<ToggleGroup>& t) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    std::vector<Toggle*> toggles() const;
    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    void SetAllTogglesOff(bool notify = true);
    // Turns every other toggle off (their events fire first).
    void NotifyToggleOn(Toggle* t, bool notify = true);

private:
    void EnsureValidState();
    mutable std::vector<Ref<Toggle>> toggles_;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public DragHandler {
public:
    Ref<Transform> fillRect;    // anchored across the value's share of its parent
    Ref<Transform> handleRect;  // anchored at the value's point of its parent
    SliderDirection direction = SliderDirection::LeftToRight;
    Event<float> onValueChanged;

    static void Describe(TypeBuilder<Slider>& t) {
        DescribeSelectable(t);
        t.Field("minValue", &Slider::min_);
        t.Field("maxValue", &Slider::max_);
        t.Field("wholeNumbers", &Slider::wholeNumbers_);
        t.Field("value", &Slider::value_);
        t.Field("direction", &Slider::direction);
        t.Field("fillRect", &Slider::fillRect);
        t.Field("handleRect", &Slider::handleRect);
    }

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    float value() const { return value_; }
    float normalizedValue() const;
    // Clamped to the range and rounded when whole numbers; raises onValueChanged on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float n);
    // Changing the range or rounding re-clamps the value (with the event).
    void SetRange(float minValue, float maxValue);
    void SetWholeNumbers(bool whole);

    void Awake() override;
    void OnPointerDown(PointerEventData& e) override;
    bool WantsImmediateDrag() const override { return true; }
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override {}

private:
    float Clean(float v) const;
    void Set(float v, bool notify);
    void FromPointer(Vector2 screen);
    void UpdateVisuals();
    bool reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }
    bool vertical() const { return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom; }

    float min_ = 0;
    float max_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace engine

TY_ENUM(engine::SliderDirection, {engine::SliderDirection::LeftToRight, "LeftToRight"},
        {engine::SliderDirection::RightToLeft, "RightToLeft"}, {engine::SliderDirection::BottomToTop, "BottomToTop"},
        {engine::SliderDirection::TopToBottom, "TopToBottom"});
