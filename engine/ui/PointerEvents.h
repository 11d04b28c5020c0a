#pragma once
// Pointer data and the handler interfaces UI components implement. Events go to the nearest
// enabled handler on the hit object or above it.
#include "engine/core/Engine.h"

namespace engine {

struct PointerEventData {
    int pointerId = 0;  // finger id; -1 the mouse, -2 a scripted click
    Vector2 position{0, 0};
    Vector2 delta{0, 0};  // since the last event of this pointer
    Vector2 pressPosition{0, 0};
    double pressTime = 0;  // real seconds
    Ref<GameObject> hitObject;    // raycast target under the pointer now
    Ref<GameObject> pressObject;  // raycast target the press landed on
    bool pressed = false;
    bool overUI = false;
    bool pressedOverUI = false;
    bool dragging = false;
    bool movedPastThreshold = false;
    bool eligibleForClick = false;
    bool longPressed = false;
    // Handlers chosen at the press.
    Ref<Component> downHandler, upHandler, clickHandler, dragHandler, longPressHandler;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
// A click is a press and release over the same handler that did not turn into a drag or a
// taken long press.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
    // Sticks and sliders follow the finger from the press, without the drag threshold.
    virtual bool WantsImmediateDrag() const { return false; }
    virtual void OnBeginDrag(PointerEventData& e) = 0;
    virtual void OnDrag(PointerEventData& e) = 0;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class LongPressHandler {
public:
    virtual ~LongPressHandler() = default;
    virtual void OnLongPress(PointerEventData& e) = 0;
};
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e, float wheelDelta) = 0;
};

// Pointer events of one object as events, for scripts.
class PointerEvents : public Component,
                      public PointerDownHandler,
                      public PointerUpHandler,
                      public PointerClickHandler,
                      public LongPressHandler {
public:
    Event<const PointerEventData&> onDown, onUp, onClick, onLongPress;

    static void Describe(TypeBuilder<PointerEvents>&) {}
    void OnPointerDown(PointerEventData& e) override { onDown.Raise(e); }
    void OnPointerUp(PointerEventData& e) override { onUp.Raise(e); }
    void OnPointerClick(PointerEventData& e) override { onClick.Raise(e); }
    void OnLongPress(PointerEventData& e) override { onLongPress.Raise(e); }
};

// Nearest enabled component implementing H on `from` or its ancestors.
template <typename H>
Component* FindHandler(GameObject* from) {
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
        for (auto& comp : t->gameObject()->components()) {
            Component* c = comp.get();
            if (c->IsAlive() && c->enabled() && detail::IsA<H>(c)) return c;
        }
    return nullptr;
}

}  // namespace engine
