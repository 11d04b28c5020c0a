/*
 * Moves a content rect inside a viewport by writing its anchoredPosition, driven by drags, wheel
 * steps, code and a per-frame glide. A drag stores its start point and places the content relative
 * to it, while LateUpdate turns that motion into velocity_ and, after release, spends it as
 * inertia or springs back to the edges. These paths share CalculateOffset for the edges and
 * SetContentPosition for the write. LateUpdate also raises onValueChanged and goes idle once
 * nothing is moving.
 */
#include "engine/ui/ScrollRect.h"

#include <utility>

#include "engine/ui/Canvas.h"
#include "engine/ui/Motion.h"

namespace engine {

TY_REGISTER(ScrollRect);

namespace {
// Pull past an edge shrinks the further it goes.
float RubberDelta(float over, float viewSize) {
    if (!(viewSize > 0)) return 0;
    // Levels off towards viewSize and takes the sign of over: 100 past the edge of a 400 view
    // gives (1 - 1 / 1.1375) * 400, about 48.
    return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}
}  // namespace

Transform* ScrollRect::viewRect() const {
    Transform* v = viewport.Get();
    return v ? v : transform();
}

void ScrollRect::Awake() {
    transform()->MakeRect();
    if (clip) {
        Transform* v = viewRect();
        if (!v->gameObject()->GetComponent<RectMask>()) v->gameObject()->AddComponent<RectMask>();
    }
}

// Drops a running drag without raising onEndDrag; OnDrag and OnEndDrag are then ignored until a
// new OnBeginDrag.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
}

Vector2 ScrollRect::contentPosition() const {
    Transform* c = content.Get();
    return c ? Vector2(std::as_const(*c).rect().anchoredPosition) : Vector2(0, 0);
}

// An axis that doesn't scroll keeps its value, as does z. The writable rect() is reached only for
// a real move, so repeating the same position leaves the layout alone and LateUpdate can stay at
// rest.
void ScrollRect::SetContentPosition(Vector2 p) {
    Transform* c = content.Get();
    if (!c) return;
    const Vector3 ap = std::as_const(*c).rect().anchoredPosition;
    if (!horizontal) p.x = ap.x;
    if (!vertical) p.y = ap.y;
    if (p.x == ap.x && p.y == ap.y) return;
    c->rect().anchoredPosition = Vector3(p, ap.z);
    ui::Refresh(c);
}

ui::Rect ScrollRect::ViewBounds() const { return ui::LocalRect(viewRect()); }

ui::Rect ScrollRect::ContentBounds() const {
    Transform* c = content.Get();
    Transform* v = viewRect();
    if (!c) return {};
    ui::Refresh(c);
    ui::Rect r = ui::LocalRect(c);
    // Taking all four corners gives an enclosing box even for scaled or rotated content; lo and hi
    // start inverted so the first corner sets both.
    Vector2 lo(1e30f), hi(-1e30f);
    for (Vector2 k : {r.min, Vector2(r.min.x, r.max().y), r.max(), Vector2(r.max().x, r.min.y)}) {
        Vector2 p(v->InverseTransformPoint(c->TransformPoint(Vector3(k, 0))));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi - lo};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 off(0, 0);
    if (movementType == ScrollMovement::Unrestricted || !content) return off;
    ui::Rect v = ViewBounds(), c = ContentBounds();
    // delta is in anchoredPosition units but shifts view-space bounds, so both spaces need the
    // same scale and direction.
    c.min += delta;
    for (int a = 0; a < 2; ++a) {
        if (!Axis(a)) continue;
        float cmin = c.min[a], cmax = cmin + c.size[a], vmin = v.min[a], vmax = vmin + v.size[a];
        // Example in y: with a view of 0..400 and content 1000 tall whose top lands at 350, the
        // last branch gives 400 - 350 = 50. Content longer than the view can miss only one edge at
        // a time.
        if (c.size[a] <= v.size[a]) off[a] = a == 0 ? vmin - cmin : vmax - cmax;  // short content sits left / at the top
        else if (cmin > vmin) off[a] = vmin - cmin;
        else if (cmax < vmax) off[a] = vmax - cmax;
    }
    return off;
}

Vector2 ScrollRect::normalizedPosition() {
    ui::Rect v = ViewBounds(), c = ContentBounds();
    Vector2 n(0, 0);
    for (int a = 0; a < 2; ++a) {
        float hidden = c.size[a] - v.size[a];
        // With 600 units hidden and the content starting 150 before the view, this is 150 / 600 =
        // 0.25. An axis that fits reads 0, and an overshoot can leave 0..1.
        n[a] = hidden > 0 ? (v.min[a] - c.min[a]) / hidden : 0;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    if (!std::isfinite(n.x) || !std::isfinite(n.y)) {
        Log::Error("ScrollRect '{}': position {}, {} refused", name(), n.x, n.y);
        return;
    }
    ui::Rect v = ViewBounds(), c = ContentBounds();
    Vector2 pos = contentPosition();
    for (int a = 0; a < 2; ++a) {
        float hidden = c.size[a] - v.size[a];
        if (!Axis(a) || hidden <= 0) continue;
        // Adds the gap between the wanted and the current lower edge, so the content's own anchors
        // and pivot don't matter.
        pos[a] += (v.min[a] - math::Clamp01(n[a]) * hidden) - c.min[a];
    }
    velocity_ = {0, 0};
    SetContentPosition(pos);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    if (!ui::ScreenPointToLocalPoint(viewRect(), e.position, pointerStart_)) return;
    contentStart_ = contentPosition();
    velocity_ = {0, 0};
    dragging_ = true;
    onBeginDrag.Raise();
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled()) return;
    Vector2 local{0, 0};
    if (!ui::ScreenPointToLocalPoint(viewRect(), e.position, local)) return;
    Vector2 cur = contentPosition();
    // Uses the whole pointer movement since the drag began, not a per-event step, so rounding and
    // edge pull don't build up.
    Vector2 pos = contentStart_ + (local - pointerStart_);
    if (!horizontal) pos.x = cur.x;
    if (!vertical) pos.y = cur.y;
    Vector2 off = CalculateOffset(pos - cur);
    pos += off;
    if (movementType == ScrollMovement::Elastic) {
        Vector2 view = ViewBounds().size;
        // off points back inside and pos now sits on the edge, so subtracting lets the content out
        // again by the damped amount.
        for (int a = 0; a < 2; ++a)
            if (off[a] != 0) pos[a] -= RubberDelta(off[a], view[a]);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    if (!dragging_) return;
    // velocity_ is left as it is: LateUpdate glides on with it and onEndDrag listeners can read
    // it.
    dragging_ = false;
    onEndDrag.Raise();
}

void ScrollRect::OnScroll(PointerEventData&, float wheel) {
    if (!isActiveAndEnabled() || !content) return;
    Vector2 cur = contentPosition();
    Vector2 pos = cur;
    // The vertical axis takes the wheel when both are on; a step of 1 at sensitivity 30 lowers the
    // content by 30.
    if (vertical) pos.y -= wheel * scrollSensitivity;
    else pos.x += wheel * scrollSensitivity;
    // Elastic content stops hard at its edges here, without the rubber pull of a drag.
    if (movementType != ScrollMovement::Unrestricted) pos += CalculateOffset(pos - cur);
    SetContentPosition(pos);
}

// The content's pose in the view's space moves with these transforms' own changes.
uint64_t ScrollRect::ContentPoseStamp() const {
    const Transform* v = viewRect();
    uint64_t s = 0;
    // The newest stamp between the content and the viewport; the viewport itself is left out,
    // since moving it carries the content along.
    for (const Transform* t = content.Get(); t && t != v; t = t->parent()) s = std::max(s, t->changeStamp());
    return s;
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    // The idle test covers whatever could restart motion: a drag, a speed set from code, a changed
    // movementType, or layout and pose changes since the last rest.
    if (atRest_ && !dragging_ && velocity_ == Vector2(0, 0) && movementType == restMovement_ &&
        Transform::LayoutClock() == restLayout_ && ContentPoseStamp() == restPose_)
        return;
    bool rest = false;  // inside its edges with no speed, before this frame's move
    float dt = Time::unscaledDeltaTime();
    Vector2 pos = contentPosition();
    const Vector2 before = pos;
    if (!dragging_ && dt > 0) {
        Vector2 off = CalculateOffset({0, 0});
        rest = off == Vector2(0, 0) && velocity_ == Vector2(0, 0);
        for (int a = 0; a < 2; ++a) {
            if (!Axis(a)) continue;
            if (movementType == ScrollMovement::Elastic && off[a] != 0) {
                float v = velocity_[a];
                pos[a] = ui::motion::SmoothDamp(pos[a], pos[a] + off[a], v, elasticity, dt);
                // Speeds under 1 unit per second become zero, otherwise the spring would creep on
                // and never count as at rest.
                velocity_[a] = std::abs(v) < 1 ? 0 : v;
            } else if (inertia) {
                // The power makes the decay independent of frame rate: at 0.135, a speed of 1000
                // is 135 after one second however many frames that took.
                velocity_[a] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                if (std::abs(velocity_[a]) < 1) velocity_[a] = 0;
                pos[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (movementType == ScrollMovement::Clamped) pos += CalculateOffset(pos - contentPosition());
        SetContentPosition(pos);
    }
    pos = contentPosition();
    if (dragging_ && inertia && dt > 0 && hasLast_) {
        Vector2 now = (pos - lastPosition_) / dt;
        // Blends towards the measured speed, by 0.2 for a 0.02 s frame, so one jerky frame before
        // release doesn't decide the glide.
        velocity_ = glm::mix(velocity_, now, std::min(1.0f, dt * 10));
    }
    if (hasLast_ && pos != lastPosition_) onValueChanged.Raise(normalizedPosition());
    // Stores the position from before the event, so a move made by a listener is noticed next
    // frame.
    lastPosition_ = pos;
    hasLast_ = true;
    atRest_ = rest && !dragging_ && pos == before && velocity_ == Vector2(0, 0);
    if (atRest_) {
        // Taken last, after this frame's own writes, so they don't wake the next frame.
        restLayout_ = Transform::LayoutClock();
        restPose_ = ContentPoseStamp();
        restMovement_ = movementType;
    }
}

}  // namespace engine
