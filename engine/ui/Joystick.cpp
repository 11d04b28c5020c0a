/*
 * Merges finger, script, named axis and keyboard input into one direction and moves the knob to
 * show it. A press lets the variant's OnPress place the ring, then Track measures the finger from
 * the ring's centre into pointer_; drags call Track again, and a release zeroes pointer_ before
 * OnRelease. Direction is worked out on each read from pointer_, script_ and the mute flags, so
 * those must be set before PlaceHandle is called.
 */
#include "engine/ui/Joystick.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"

namespace engine {

TY_REGISTER(FloatingJoystick);
TY_REGISTER(DynamicJoystick);

namespace {
// Shorter vectors pass unchanged, so a zero vector is never divided; (3, 4) becomes (0.6, 0.8).
Vector2 ClampLength(Vector2 v) {
    float len = glm::length(v);
    return len > 1 ? v / len : v;
}
bool AnyMoveKey(const InputState& in) {
    for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::UpArrow, KeyCode::DownArrow,
                      KeyCode::LeftArrow, KeyCode::RightArrow})
        if (in.GetKey(k)) return true;
    return false;
}
}  // namespace

void Joystick::Awake() {
    transform()->MakeRect();
    if (!GetComponent<Graphic>()) {
        // The area must catch the finger even when nothing of it is drawn.
        auto* img = gameObject()->AddComponent<Image>();
        img->color = Color::Clear();
    }
}

// Without this check, a key released and pressed again between two Direction calls would look held
// throughout and stay muted.
void Joystick::Update() {
    const InputState& in = Input::State();
    if (keysMuted_ && !AnyMoveKey(in)) keysMuted_ = false;
    if (axisMuted_ && (!in.HasAxis(axisName) || in.GetAxis(axisName) != mutedAxis_)) axisMuted_ = false;
}

void Joystick::OnDisable() {
    if (isHeld()) {
        // A stale id here would leave isHeld true and make OnPointerDown refuse other fingers.
        pointerId_ = kNoPointer;
        pointer_ = {0, 0};
        OnRelease();
    }
}

Vector2 Joystick::Shape(Vector2 v) const {
    // The unused axis goes before the length is taken, so it neither shrinks the other nor helps
    // it out of the dead zone: horizontally, (0.6, 0.9) gives 0.6, not 0.55.
    if (axes == JoystickAxes::Horizontal) v.y = 0;
    if (axes == JoystickAxes::Vertical) v.x = 0;
    v = ClampLength(v);
    return glm::length(v) < deadZone ? Vector2(0, 0) : v;
}

Vector2 Joystick::KeyInput() const {
    const InputState& in = Input::State();
    auto on = [&](KeyCode a, KeyCode b) { return in.GetKey(a) || in.GetKey(b) ? 1.0f : 0.0f; };
    // Opposite keys cancel out, and a diagonal (1, 1) is scaled to about (0.71, 0.71).
    Vector2 v(on(KeyCode::D, KeyCode::RightArrow) - on(KeyCode::A, KeyCode::LeftArrow),
              on(KeyCode::W, KeyCode::UpArrow) - on(KeyCode::S, KeyCode::DownArrow));
    return glm::length(v) > 1 ? glm::normalize(v) : v;
}

Vector2 Joystick::Direction() const {
    if (isHeld()) return Shape(pointer_);
    if (hasScript_) return Shape(script_);
    const InputState& in = Input::State();
    if (in.HasAxis(axisName)) {
        Vector2 a = in.GetAxis(axisName);
        if (axisMuted_ && a != mutedAxis_) axisMuted_ = false;
        // A muted or non-finite axis falls through to the keys.
        if (!axisMuted_ && std::isfinite(a.x) && std::isfinite(a.y)) return Shape(a);
    } else {
        axisMuted_ = false;
    }
    if (!keyboard) return {0, 0};
    if (keysMuted_ && !AnyMoveKey(in)) keysMuted_ = false;
    return keysMuted_ ? Vector2(0, 0) : Shape(KeyInput());
}

void Joystick::SetInput(Vector2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        Log::Error("Joystick '{}': input {}, {} refused", name(), v.x, v.y);
        return;
    }
    // A zero vector gives up the script's hold, so the axis and keys are read again.
    hasScript_ = v.x != 0 || v.y != 0;
    script_ = ClampLength(v);
    PlaceHandle();
}

void Joystick::ClearInput() {
    // pointerId_ stays, so a held finger reads zero until its next Track.
    pointer_ = {0, 0};
    hasScript_ = false;
    script_ = {0, 0};
    const InputState& in = Input::State();
    if (in.HasAxis(axisName)) {
        axisMuted_ = true;
        mutedAxis_ = in.GetAxis(axisName);
    }
    keysMuted_ = AnyMoveKey(in);
    PlaceHandle();
}

float Joystick::RadiusPixels() const {
    Transform* ring = background.Get();
    ui::Rect r = ui::ScreenRect(ring ? ring : transform());
    float radius = std::min(r.size.x, r.size.y) * 0.5f;
    // Track divides by this, so an empty ring must not give zero.
    return radius > 0 ? radius : 1.0f;
}

Vector2 Joystick::CenterPixels() const {
    Transform* ring = background.Get();
    return ui::ScreenRect(ring ? ring : transform()).center();
}

void Joystick::Track(Vector2 screen) {
    float r = RadiusPixels();
    auto raw = [&] {
        Vector2 v = (screen - CenterPixels()) / r;
        if (axes == JoystickAxes::Horizontal) v.y = 0;
        if (axes == JoystickAxes::Vertical) v.x = 0;
        return v;
    };
    Vector2 v = raw();
    float len = glm::length(v);
    float past = PastThreshold();
    if (len > past) {
        // With radius 100, threshold 1 and the finger 150 pixels to the right, the overflow is
        // (50, 0). The hook may move the ring, so the offset is measured again.
        OnPastRing(v / len * (len - past) * r);
        v = raw();
        len = glm::length(v);
    }
    pointer_ = len > 1 ? v / len : v;
    PlaceHandle();
}

void Joystick::PlaceHandle() {
    Transform* h = handle.Get();
    if (!h) return;
    Transform* ring = background.Get();
    // Local units rather than pixels, because anchoredPosition is set from it.
    Vector2 size = ui::RectSize(ring ? ring : transform());
    float radius = std::min(size.x, size.y) * 0.5f;
    Vector2 at = Direction() * radius * handleRange;
    h->rect().anchoredPosition = Vector3(at, h->rect().anchoredPosition.z);
}

void Joystick::OnPointerDown(PointerEventData& e) {
    if (!isActiveAndEnabled()) return;
    if (isHeld() && e.pointerId != pointerId_) return;  // one finger steers
    pointerId_ = e.pointerId;
    OnPress(e.position);
    Track(e.position);
}

void Joystick::OnDrag(PointerEventData& e) {
    if (e.pointerId == pointerId_) Track(e.position);
}

void Joystick::OnPointerUp(PointerEventData& e) {
    if (e.pointerId != pointerId_) return;
    pointerId_ = kNoPointer;
    pointer_ = {0, 0};
    // With the finger gone, Direction may fall back to the script, axis or keys, and the knob
    // shows that.
    PlaceHandle();
    OnRelease();
}

void FloatingJoystick::Start() {
    // A ring already under a finger stays visible.
    if (Transform* ring = background.Get(); ring && !isHeld()) ring->gameObject()->SetActive(false);
}

void FloatingJoystick::OnPress(Vector2 screen) {
    if (Transform* ring = background.Get()) {
        ring->gameObject()->SetActive(true);
        ui::SetScreenPosition(ring, screen);
    }
}

void FloatingJoystick::OnRelease() {
    if (Transform* ring = background.Get()) ring->gameObject()->SetActive(false);
}

void DynamicJoystick::OnPress(Vector2 screen) {
    if (Transform* ring = background.Get()) ui::SetScreenPosition(ring, screen);
}

void DynamicJoystick::OnPastRing(Vector2 overflow) {
    Transform* ring = background.Get();
    if (!ring) return;
    Vector3 p = ring->position();
    // World x and y are taken as screen pixels here, as in ui::ScreenRect.
    ui::SetScreenPosition(ring, Vector2(p) + overflow);
}

}  // namespace engine
