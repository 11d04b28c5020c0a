/*
 * Implements the clickable controls: buttons, toggles with their groups, and sliders. Pointer
 * events pass IsInteractable first and then reach a setter; toggles and sliders funnel theirs into
 * one Set, which stores the value, updates the visuals and raises onValueChanged if asked. A
 * toggle in a group also calls NotifyToggleOn, which switches the others off. Slider values go
 * through Clean before they are stored, so they are finite.
 */
#include "engine/ui/Selectable.h"

#include <utility>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectEdit.h"
#include "engine/ui/RectLayout.h"

namespace engine {

TY_REGISTER(Button);
TY_REGISTER(Toggle);
TY_REGISTER(ToggleGroup);
TY_REGISTER(Slider);

// ------------------------------------------------------------------ selectable
bool Selectable::IsInteractable() const {
    // Three things must agree: the control's own flag, its active state, and the groups that apply
    // to its object.
    return interactable && isActiveAndEnabled() && ui::GroupsAllowInteraction(gameObject());
}

void Selectable::Awake() { transform()->MakeRect(); }

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

bool BoundCall::Invoke() const {
    GameObject* go = target.Get();
    if (!go) {
        Log::Error("Bound call '{}': its target object is missing", method);
        return false;
    }
    for (auto& comp : go->components()) {
        Component* c = comp.get();
        // An empty component name matches any type. The search continues past a matching component
        // that lacks the method, and only the first hit is called.
        if (!c->IsAlive() || (!component.empty() && c->Type().name != component)) continue;
        if (const MethodInfo* m = c->Type().FindMethod(method)) {
            m->call(c);
            return true;
        }
    }
    Log::Error("Bound call: '{}' has no {}method '{}'", go->name(), component.empty() ? "" : component + " with a ", method);
    return false;
}

void Button::Press() {
    if (!IsInteractable()) return;
    // A click listener may destroy this button; the reference tells, before calls is read from a
    // dead object.
    Ref<Button> self(this);
    onClick.Raise();
    if (!self) return;
    auto list = calls;  // a call may change the list
    for (auto& c : list) c.Invoke();
}

// ------------------------------------------------------------------ toggle
void Toggle::Awake() {
    Selectable::Awake();
    // Brings the checkmark in line with the stored state, as Set skips it when the value is
    // unchanged.
    if (GameObject* c = checkmark.Get()) c->SetActive(isOn_);
}

void Toggle::OnEnable() {
    // Membership follows the enabled state: OnDisable takes the toggle out, so a disabled one
    // can't be the group's active toggle.
    if (ToggleGroup* g = group.Get()) g->RegisterToggle(this);
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group.Get()) g->UnregisterToggle(this);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group.Get(); old && old != g) old->UnregisterToggle(this);
    group = g;
    // An inactive toggle isn't registered here; OnEnable does it later.
    if (g && isActiveAndEnabled()) g->RegisterToggle(this);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    ToggleGroup* g = group.Get();
    // The active toggle of a group that must keep one on can't be switched off directly, only by
    // turning on another.
    if (!on && g && !g->allowSwitchOff && g->ActiveToggle() == this) return;
    isOn_ = on;
    if (GameObject* c = checkmark.Get()) c->SetActive(on);
    // Comes after isOn_ is set and before this toggle's own event: switching from A to B raises
    // A's false, then B's true.
    if (on && g) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Raise(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    // Drops destroyed toggles, then returns a copy, so callers can loop while listeners join or
    // leave the group.
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    std::vector<Toggle*> out;
    for (auto& r : toggles_) out.push_back(r.Get());
    return out;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::RegisterToggle(Toggle* t) {
    for (Toggle* o : toggles())
        if (o == t) return;
    toggles_.emplace_back(t);
    // A toggle that joins while on wins over the one that was on before.
    if (t->isOn()) NotifyToggleOn(t);
    EnsureValidState();
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    for (Toggle* t : toggles())
        if (t != on && t->isOn()) {
            // Writes the field directly, because Set(false) would refuse when t comes first in the
            // list and still counts as the active toggle.
            t->isOn_ = false;
            if (GameObject* c = t->checkmark.Get()) c->SetActive(false);
            if (notify) t->onValueChanged.Raise(false);
        }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool keep = allowSwitchOff;
    // Lifted for the loop, otherwise Set would refuse to turn off the last one. The group may end
    // with none on, even if it normally keeps one.
    allowSwitchOff = true;
    for (Toggle* t : toggles()) t->Set(false, notify);
    allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff || AnyTogglesOn()) return;
    auto list = toggles();
    // Picks the earliest registered toggle, and its listeners are told.
    if (!list.empty()) list.front()->SetIsOn(true);
}

// ------------------------------------------------------------------ slider
void Slider::Awake() {
    Selectable::Awake();
    value_ = Clean(value_);
    UpdateVisuals();
}

float Slider::Clean(float v) const {
    if (!std::isfinite(v)) {
        Log::Error("Slider '{}': value {} refused", name(), v);
        // A refused value leaves the current one in place; if that isn't finite either, the lower
        // end of the range is used.
        return std::isfinite(value_) ? value_ : std::min(min_, max_);
    }
    // The ends are ordered first, since a range may run downwards (10..0) and std::clamp needs low
    // before high.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    float c = Clean(v);
    if (c == value_) {
        // The same value can still need redrawing: after SetRange from 0..10 to 0..20, a value of
        // 5 moves from 0.5 to 0.25 without an event.
        UpdateVisuals();
        return;
    }
    value_ = c;
    UpdateVisuals();
    if (notify) onValueChanged.Raise(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// Also works for a downward range: 2.5 in 10..0 gives -7.5 / -10 = 0.75. Equal ends would divide
// by zero, so they give 0.
float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : math::Clamp01((value_ - min_) / (max_ - min_)); }

void Slider::SetNormalizedValue(float n) {
    if (!std::isfinite(n)) {
        Log::Error("Slider '{}': normalized value {} refused", name(), n);
        return;
    }
    Set(math::Lerp(min_, max_, math::Clamp01(n)), true);
}

void Slider::SetRange(float minValue, float maxValue) {
    if (!std::isfinite(minValue) || !std::isfinite(maxValue)) {
        Log::Error("Slider '{}': range {}..{} refused", name(), minValue, maxValue);
        return;
    }
    min_ = minValue;
    max_ = maxValue;
    // Fits the old value into the new range: 8 becomes 5 in 0..5, and listeners hear of it.
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
}

void Slider::FromPointer(Vector2 screen) {
    Transform* area = transform();
    // Handle and fill are placed by anchors, which are fractions of their parent, so the pointer
    // is measured over that same rectangle.
    if (Transform* h = handleRect.Get(); h && h->parent()) area = h->parent();
    else if (Transform* f = fillRect.Get(); f && f->parent()) area = f->parent();
    Vector2 local{0, 0};
    if (!ui::ScreenPointToLocalPoint(area, screen, local)) return;
    ui::Rect r = ui::LocalRect(area);
    float span = vertical() ? r.size.y : r.size.x;
    if (!(span > 0)) return;
    float n = vertical() ? (local.y - r.min.y) / span : (local.x - r.min.x) / span;
    // 50 units into a 200 wide area is 0.25, or 0.75 when reversed. Points outside the area are
    // clamped by SetNormalizedValue, so a drag can run past the ends.
    SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) FromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) FromPointer(e.position);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    // At 0.25 the fill spans 0..0.25 with the handle at 0.25; reversed, it spans 0.75..1 with the
    // handle at 0.75.
    float lo = reversed() ? 1 - n : 0, hi = reversed() ? 1 : n;
    float at = reversed() ? 1 - n : n;
    // Refreshed every frame: an unchanged value is no layout change.
    if (Transform* f = fillRect.Get()) {
        // Starts from the current data so that only the anchors change and offsets and size set
        // elsewhere are kept.
        RectData d = std::as_const(*f).rect();
        d.anchorMin = vertical() ? Vector2(0, lo) : Vector2(lo, 0);
        d.anchorMax = vertical() ? Vector2(1, hi) : Vector2(hi, 1);
        ui::WriteRect(f, d);
    }
    if (Transform* h = handleRect.Get()) {
        RectData d = std::as_const(*h).rect();
        d.anchorMin = vertical() ? Vector2(0, at) : Vector2(at, 0);
        d.anchorMax = vertical() ? Vector2(1, at) : Vector2(at, 1);
        ui::WriteRect(h, d);
    }
}

}  // namespace engine
