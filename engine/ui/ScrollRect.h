#pragma once
// A scroll view: content dragged inside a viewport, with inertia, elastic or clamped edges,
// the mouse wheel, and clipping to the viewport. The content is a child of the viewport.
#include "engine/core/FieldCodecs.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectLayout.h"

namespace engine {

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public DragHandler, public ScrollHandler {
public:
    Ref<Transform> content;
    Ref<Transform> viewport;  // own rectangle when empty
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    float scrollSensitivity = 30;     // canvas units per wheel step
    bool clip = true;                 // puts a rect mask on the viewport

    Event<Vector2> onValueChanged;  // normalized position
    Event<> onBeginDrag, onEndDrag;

    static void Describe(TypeBuilder<ScrollRect>& t) {
        t.Field("content", &ScrollRect::content);
        t.Field("viewport", &ScrollRect::viewport);
        t.Field("horizontal", &ScrollRect::horizontal);
        t.Field("vertical", &ScrollRect::vertical);
        t.Field("movementType", &ScrollRect::movementType);
        t.Field("elasticity", &ScrollRect::elasticity);
        t.Field("inertia", &ScrollRect::inertia);
        t.Field("decelerationRate", &ScrollRect::decelerationRate);
        t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
        t.Field("clip", &ScrollRect::clip);
    }

    Transform* viewRect() const;
    bool isDragging() const { return dragging_; }
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0, 0}; }

    // 0..1 per axis: 0 shows the left / bottom edge, 1 the right / top edge.
    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 n);

    // The content's anchored position (what scrolling moves).
    Vector2 contentPosition() const;
    void SetContentPosition(Vector2 p);
    // Bounds in the viewport's local space.
    ui::Rect ViewBounds() const;
    ui::Rect ContentBounds() const;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnInitializePotentialDrag(PointerEventData&) override { velocity_ = {0, 0}; }
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e, float wheelDelta) override;

private:
    // How far content moved by `delta` would have to move back to respect the edges.
    Vector2 CalculateOffset(Vector2 delta) const;
    bool Axis(int a) const { return a == 0 ? horizontal : vertical; }

    bool dragging_ = false;
    Vector2 velocity_{0, 0};
    Vector2 pointerStart_{0, 0};
    Vector2 contentStart_{0, 0};
    Vector2 lastPosition_{0, 0};
    bool hasLast_ = false;
    // At rest (no drag, no speed, inside its edges) as of these clocks: the next frame
    // would change nothing while they hold.
    bool atRest_ = false;
    uint64_t restLayout_ = 0, restPose_ = 0;
    ScrollMovement restMovement_ = ScrollMovement::Elastic;
    uint64_t ContentPoseStamp() const;
};

}  // namespace engine

TY_ENUM(engine::ScrollMovement, {engine::ScrollMovement::Unrestricted, "Unrestricted"},
        {engine::ScrollMovement::Elastic, "Elastic"}, {engine::ScrollMovement::Clamped, "Clamped"});
