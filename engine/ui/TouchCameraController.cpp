/*
 * Turns touches, or the mouse when no touch is reported, into moves of the object's own transform.
 * Update keeps a record of each pointer from frame to frame in fingers_, leaves out those that
 * landed on the UI, and feeds the first two of the rest to SetDistance and PanBetween; the wheel
 * and the focus easing come after. Those moves are measured on the ground plane through RayAt and
 * GroundAt, and end in Clamp, which shifts the camera until FocusPoint is back inside the bounds.
 */
#include "engine/ui/TouchCameraController.h"

#include <algorithm>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Motion.h"

namespace engine {

TY_REGISTER(TouchCameraController);

namespace {
struct Sample {
    int id;
    Vector2 pos;
    bool ended;
};
}  // namespace

ScreenRay TouchCameraController::RayAt(Vector2 screen) const {
    UISystem& ui = UISystem::Get();
    ScreenRay r;
    if (ui.WorldRay(screen, r)) return r;
    // No camera wired to the UI: assume a 60-degree lens on this object.
    Transform* t = transform();
    Vector2 size = ui.screenSize();
    // Pixels to -1..1: x = 750 on a 1000-pixel width gives 0.5. The 30 degrees below are half the
    // vertical angle, so the sideways reach is widened by width over height.
    Vector2 ndc = screen / size * 2.0f - Vector2(1);
    float tanHalf = std::tan(30.0f * math::kDeg2Rad);
    Vector3 dir = t->forward() + t->right() * (ndc.x * tanHalf * size.x / size.y) + t->up() * (ndc.y * tanHalf);
    return {t->position(), glm::normalize(dir)};
}

bool TouchCameraController::GroundAt(Vector2 screen, Vector3& out) const {
    ScreenRay r = RayAt(screen);
    // A level ray has no crossing to divide for, and a negative s lies behind the camera. From
    // height 20 with direction.y -0.5 and ground at 0, s is 40.
    if (std::abs(r.direction.y) < 1e-6f) return false;
    float s = (groundHeight - r.origin.y) / r.direction.y;
    if (s < 0) return false;
    out = r.origin + r.direction * s;
    return true;
}

Vector3 TouchCameraController::FocusPoint() const {
    Vector3 p{0, 0, 0};
    if (GroundAt(UISystem::Get().screenSize() * 0.5f, p)) return p;
    // With no ground under the centre, the middle of the distance range stands in: 35 with the
    // default limits.
    return transform()->position() + transform()->forward() * (0.5f * (minDistance + maxDistance));
}

float TouchCameraController::Distance() const { return glm::length(FocusPoint() - transform()->position()); }

void TouchCameraController::Clamp() {
    Vector3 f = FocusPoint();
    // std::clamp needs its low end first, so bounds given in swapped order are sorted here. The
    // bounds' y is world z.
    Vector3 c(std::clamp(f.x, std::min(boundsMin.x, boundsMax.x), std::max(boundsMin.x, boundsMax.x)), f.y,
              std::clamp(f.z, std::min(boundsMin.y, boundsMax.y), std::max(boundsMin.y, boundsMax.y)));
    if (c != f) transform()->SetPosition(transform()->position() + (c - f));
}

void TouchCameraController::SetDistance(float d) {
    // NaN would pass straight through std::clamp into the position.
    if (!std::isfinite(d)) {
        Log::Error("TouchCameraController '{}': distance {} refused", name(), d);
        return;
    }
    d = std::clamp(d, std::min(minDistance, maxDistance), std::max(minDistance, maxDistance));
    Vector3 f = FocusPoint();
    Vector3 back = transform()->position() - f;
    float len = glm::length(back);
    // A camera sitting on its focus point has no direction to back away in, so its view direction
    // is used.
    back = len > 1e-6f ? back / len : -transform()->forward();
    transform()->SetPosition(f + back * d);
    Clamp();
}

void TouchCameraController::MoveFocusTo(const Vector3& point) {
    Vector3 f = FocusPoint();
    Vector3 d(point.x - f.x, 0, point.z - f.z);
    transform()->SetPosition(transform()->position() + d);
    Clamp();
}

void TouchCameraController::FocusOn(const Vector3& point) {
    // Jumps there, reads where Clamp let the camera end up, then goes back, so the easing aims at
    // a place already inside the bounds.
    Vector3 start = transform()->position();
    MoveFocusTo(point);
    Vector3 end = transform()->position();
    if (!(focusTime > 0)) {
        focusing_ = false;
        return;
    }
    transform()->SetPosition(start);
    focusFrom_ = start;
    focusTo_ = end;
    focusElapsed_ = 0;
    focusing_ = true;
}

void TouchCameraController::FocusOn(Transform* target) {
    if (!target) {
        Log::Warning("TouchCameraController '{}': focus on nothing ignored", name());
        return;
    }
    FocusOn(target->position());
}

void TouchCameraController::StepFocus(float dt) {
    if (!focusing_) return;
    focusElapsed_ += dt;
    float t = focusElapsed_ / focusTime;
    // Works from the stored ends, so a move made meanwhile is overwritten by the next step; pans
    // and pinches therefore clear focusing_.
    transform()->SetPosition(t >= 1 ? focusTo_ : glm::mix(focusFrom_, focusTo_, ui::motion::EaseInOutCubic(t)));
    if (t >= 1) focusing_ = false;
}

void TouchCameraController::PanBetween(Vector2 from, Vector2 to) {
    Vector3 a{0, 0, 0}, b{0, 0, 0};
    if (!GroundAt(from, a) || !GroundAt(to, b)) return;
    // The camera moves against the finger to keep the same ground under it: from ground x 3 to x 5
    // is a shift of -2.
    Vector3 d(a.x - b.x, 0, a.z - b.z);
    transform()->SetPosition(transform()->position() + d);
    Clamp();
}

void TouchCameraController::OnDisable() {
    fingers_.clear();
    pinchLast_ = 0;
    focusing_ = false;
}

void TouchCameraController::Update() {
    const InputState& in = Input::State();
    EventSystem* es = Engine::Current().TryService<EventSystem>();
    double now = Time::unscaledTimeAsDouble();

    std::vector<Sample> samples;
    // A cancelled touch gives no sample, so its record is gone once fingers_ is rebuilt below.
    if (!in.touches().empty()) {
        for (const Touch& t : in.touches())
            if (t.phase != TouchPhase::Canceled) samples.push_back({t.fingerId, t.position, t.phase == TouchPhase::Ended});
    } else if (in.GetMouseButton(0) || in.GetMouseButtonUp(0)) {
        samples.push_back({EventSystem::kMousePointer, in.mousePosition(), !in.GetMouseButton(0)});
    }

    struct Live {
        Finger f;
        Vector2 pos;
        bool ended;
    };
    std::vector<Live> live;
    for (const Sample& s : samples) {
        Finger f;
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& k) { return k.id == s.id; });
        if (it != fingers_.end()) {
            f = *it;
        } else {
            if (s.ended) continue;  // a tap inside one frame steers nothing
            f.id = s.id;
            f.start = f.last = s.pos;
            f.since = now;
            // Decided once, at the press: a drag that later slides over a widget goes on steering.
            f.onUI = es && es->IsPointerOverUI(s.id);
        }
        // Measured from the start, so slow drags add up: at 3 pixels a frame the default 10 is
        // passed on the fourth. Once set it stays set.
        if (glm::length(s.pos - f.start) >= dragThreshold) f.moved = true;
        // Long presses count anywhere, on the UI too.
        if (!f.longPressed && !f.moved && now - f.since + 1e-9 >= longPressTime) {
            f.longPressed = true;
            onLongPress.Raise(s.pos);
        }
        live.push_back({f, s.pos, s.ended});
    }

    // Holds pointers into live, which must not grow from here on.
    std::vector<const Live*> steer;
    for (auto& l : live)
        if (!l.f.onUI) steer.push_back(&l);
    if (steer.size() >= 2) {
        const Live& a = *steer[0];
        const Live& b = *steer[1];
        float dist = glm::length(a.pos - b.pos);
        // Spreading the fingers from 100 to 200 pixels halves the distance. On a pinch's first
        // frame pinchLast_ is 0, so the spacing is just recorded.
        if (zoom && pinchLast_ > 1e-3f && dist > 1e-3f) SetDistance(Distance() * pinchLast_ / dist);
        if (pan) PanBetween((a.f.last + b.f.last) * 0.5f, (a.pos + b.pos) * 0.5f);
        pinchLast_ = dist;
        focusing_ = false;
    } else {
        pinchLast_ = 0;
        if (steer.size() == 1 && pan && steer[0]->f.moved && steer[0]->f.last != steer[0]->pos) {
            PanBetween(steer[0]->f.last, steer[0]->pos);
            focusing_ = false;
        }
    }

    fingers_.clear();
    for (auto& l : live)
        if (!l.ended) {
            // Updated below the drag threshold too, so a drag starts with one frame's movement
            // instead of jumping the whole threshold.
            l.f.last = l.pos;
            fingers_.push_back(l.f);
        }

    // With a step of 0.1, one notch forward takes 40 to 36. The 0.05 floor keeps a big scroll from
    // making the distance zero or negative.
    if (float wheel = in.scrollDelta(); wheel != 0 && zoom && !(es && es->IsPointerOverUI(EventSystem::kMousePointer)))
        SetDistance(Distance() * std::max(0.05f, 1 - wheel * wheelZoomStep));
    StepFocus(Time::unscaledDeltaTime());
}

}  // namespace engine
