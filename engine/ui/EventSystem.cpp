/*
 * Turns each frame's touches or mouse state into calls on UI handlers. Route updates the layout,
 * plays queued clicks, then builds a Sample per pointer for Handle, which raycasts and runs Press,
 * Move and Release as needed. pointers_ keeps a record from press to release with the handlers
 * found at press time, so a drag stays with its handler wherever the pointer goes. Records are
 * erased before their release handlers run, and pointers that drop out of the samples are
 * cancelled.
 */
#include "engine/ui/EventSystem.h"

#include <set>

#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace engine {

TY_REGISTER(PointerEvents);

namespace {
std::string PathOf(const GameObject* go) {
    std::string p;
    for (const Transform* t = go->transform(); t; t = t->parent())
        p = t->gameObject()->name() + (p.empty() ? "" : "/" + p);
    return p;
}

template <typename H>
H* As(const Ref<Component>& r) {
    // Gives null for an empty reference as well as for a component without the interface. Callers
    // resolve the Ref just before use because an earlier handler may have destroyed the component.
    return dynamic_cast<H*>(r.Get());
}
}  // namespace

EventSystem::EventSystem(Engine& e) : engine_(e) {
    system_ = e.AddSystem(Phase::Input, [this] { Process(); });
}

EventSystem::~EventSystem() { engine_.RemoveSystem(system_); }

void EventSystem::SetEnabled(bool on) {
    enabled_ = on;
    // During Process the release is put off until Route returns, because Handle and Route hold
    // references and iterators into pointers_ while handlers run.
    if (!on && !processing_) ReleaseAll();
}

void EventSystem::ReleaseAll() {
    // Moving the map out first means that handlers called below find no pressed pointers and
    // cannot disturb this loop.
    auto all = std::move(pointers_);
    pointers_.clear();
    for (auto& [id, d] : all) Release(d, nullptr, true);
}

float EventSystem::Threshold() const {
    auto* ui = engine_.TryService<UISystem>();
    float dpi = ui ? ui->screen().dpi : 96;
    // At 160 dpi the default 10 becomes about 16.7 pixels, which keeps the physical distance the
    // same.
    return dragThreshold * dpi / 96.0f;
}

bool EventSystem::Hovered() const {
    UISystem& ui = engine_.Service<UISystem>();
    // The cached answer holds while both the position and the layout pass count are unchanged, so
    // repeated questions cost one raycast.
    if (!hover_.valid || hover_.pos != hoverPos_ || hover_.passes != ui.layoutPasses()) {
        UIHit hit;
        hover_ = {true, hoverPos_, ui.layoutPasses(), ui.RaycastNoLayout(hoverPos_, hit)};
    }
    return hover_.over;
}

bool EventSystem::IsPointerOverUI() const {
    for (auto& [id, over] : overUI_)
        if (over) return true;
    return hoverThisFrame_ && Hovered();
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    for (auto& [id, over] : overUI_)
        if (id == pointerId) return over;
    return pointerId == kMousePointer && hoverThisFrame_ && Hovered();
}

bool EventSystem::IsPointOverUI(Vector2 screen) {
    UIHit hit;
    return UISystem::Get().Raycast(screen, hit);
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

const char* EventSystem::ClickRefusal(GameObject* go) {
    if (!go || !go->IsAlive()) return "no such object";
    if (!go->activeInHierarchy()) return "it is inactive";
    // Checks the object and all its parents, so a disabled outer canvas refuses the click even if
    // a nested one is enabled.
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && !c->enabled()) return "its canvas is disabled";
    if (!ui::GroupsBlockRaycasts(go)) return "a canvas group lets pointers through";
    if (!ui::GroupsAllowInteraction(go)) return "a canvas group is not interactable";
    Component* h = FindHandler<PointerClickHandler>(go);
    if (!h) return "nothing there takes clicks";
    if (auto* s = dynamic_cast<Selectable*>(h); s && !s->IsInteractable()) return "it is not interactable";
    return nullptr;
}

bool EventSystem::Click(GameObject* go) {
    if (const char* why = ClickRefusal(go)) {
        Log::Warning("EventSystem: click on '{}' refused: {}", go ? PathOf(go) : std::string("(none)"), why);
        return false;
    }
    // ClickRefusal returned null, so a click handler exists here; the cast below relies on that.
    Component* h = FindHandler<PointerClickHandler>(go);
    PointerEventData d;
    d.pointerId = kScriptPointer;
    if (go->transform()->isRect()) d.position = d.pressPosition = ui::ScreenRect(go->transform()).center();
    d.pressObject = go;
    d.hitObject = go;
    d.clickHandler = h;
    d.eligibleForClick = true;
    dynamic_cast<PointerClickHandler*>(h)->OnPointerClick(d);
    return true;
}

void EventSystem::Press(PointerEventData& d, int id, Vector2 pos, GameObject* hit, double now) {
    // Clears what an earlier press with this id left behind, such as movedPastThreshold and
    // longPressed.
    d = PointerEventData{};
    d.pointerId = id;
    d.position = d.pressPosition = pos;
    d.pressTime = now;
    d.pressed = true;
    d.pressObject = hit;
    d.hitObject = hit;
    d.overUI = d.pressedOverUI = hit != nullptr;
    d.eligibleForClick = true;
    // A press on empty space is still recorded, so Pointer reports it and later samples are not
    // taken for new presses.
    if (!hit) return;
    d.downHandler = FindHandler<PointerDownHandler>(hit);
    d.upHandler = FindHandler<PointerUpHandler>(hit);
    d.clickHandler = FindHandler<PointerClickHandler>(hit);
    d.dragHandler = FindHandler<DragHandler>(hit);
    d.longPressHandler = FindHandler<LongPressHandler>(hit);
    if (auto* h = As<PointerDownHandler>(d.downHandler)) h->OnPointerDown(d);
    if (auto* h = As<DragHandler>(d.dragHandler)) {
        h->OnInitializePotentialDrag(d);
        // An immediate drag begins without waiting for the threshold, and gives up the click.
        if (h->WantsImmediateDrag() && d.dragHandler) {
            d.dragging = true;
            d.eligibleForClick = false;
            h->OnBeginDrag(d);
        }
    }
}

void EventSystem::Move(PointerEventData& d, Vector2 pos, double now) {
    d.delta = pos - d.position;
    d.position = pos;
    float thr = Threshold();
    // Stays set once reached, so moving back to the press point does not bring the long press
    // back. With no drag handler the click stays eligible however far the pointer moved.
    if (glm::length(pos - d.pressPosition) >= thr) d.movedPastThreshold = true;
    if (!d.dragging && d.movedPastThreshold) {
        if (auto* h = As<DragHandler>(d.dragHandler)) {
            d.dragging = true;
            d.eligibleForClick = false;
            h->OnBeginDrag(d);
        }
    }
    // OnDrag can follow OnBeginDrag in the same call, delivering the motion that crossed the
    // threshold. A motionless pointer sends nothing.
    if (d.dragging && (d.delta.x != 0 || d.delta.y != 0))
        if (auto* h = As<DragHandler>(d.dragHandler)) h->OnDrag(d);
    // The 1e-9 margin lets a hold of exactly longPressTime count despite rounding. The click is
    // given up only if a long-press handler exists.
    if (!d.longPressed && !d.dragging && !d.movedPastThreshold && now - d.pressTime + 1e-9 >= longPressTime) {
        d.longPressed = true;
        if (auto* h = As<LongPressHandler>(d.longPressHandler)) {
            d.eligibleForClick = false;
            h->OnLongPress(d);
        }
    }
}

void EventSystem::Release(PointerEventData& d, GameObject* hit, bool cancelled) {
    // Handlers run in a fixed order: up, click, end of drag. A cancelled release skips just the
    // click.
    d.pressed = false;
    if (auto* h = As<PointerUpHandler>(d.upHandler)) h->OnPointerUp(d);
    if (!cancelled && d.eligibleForClick && d.clickHandler) {
        Component* under = hit ? FindHandler<PointerClickHandler>(hit) : nullptr;
        // The click needs the same handler under the pointer at press and release, so pressing one
        // button and lifting over another clicks neither.
        if (under && under == d.clickHandler.Get())
            if (auto* h = As<PointerClickHandler>(d.clickHandler)) h->OnPointerClick(d);
    }
    if (d.dragging) {
        d.dragging = false;
        if (auto* h = As<DragHandler>(d.dragHandler)) h->OnEndDrag(d);
    }
}

void EventSystem::Handle(const Sample& s, double now, UISystem& ui) {
    UIHit hit;
    GameObject* obj = ui.RaycastNoLayout(s.pos, hit) ? hit.object : nullptr;
    // Recorded before any release, so a finger lifted this frame still counts for IsPointerOverUI.
    overUI_.push_back({s.id, obj != nullptr});
    auto it = pointers_.find(s.id);
    if (s.down) {
        // A second down without an up cancels the old press first, so its handlers still get their
        // up and end-drag calls.
        if (it != pointers_.end()) Release(it->second, nullptr, true);
        Press(pointers_[s.id], s.id, s.pos, obj, now);
        it = pointers_.find(s.id);
    }
    if (it == pointers_.end() || !enabled_) return;  // hovering mouse, or switched off by a handler
    PointerEventData& d = it->second;
    d.hitObject = obj;
    d.overUI = obj != nullptr;
    // Runs on press and release samples too, so the final motion reaches the drag handler before
    // OnEndDrag.
    Move(d, s.pos, now);
    if (s.up || s.cancel) {
        auto again = pointers_.find(s.id);
        if (again == pointers_.end()) return;
        // Works on a copy with the entry already erased, so Pointer returns null for this id
        // inside the release handlers.
        PointerEventData done = again->second;
        pointers_.erase(again);
        Release(done, obj, s.cancel);
    }
}

void EventSystem::Process() {
    processing_ = true;
    Route();
    processing_ = false;
    // Finishes the release that SetEnabled put off when a handler switched the system off during
    // Route.
    if (!enabled_ && !pointers_.empty()) ReleaseAll();
}

void EventSystem::Route() {
    overUI_.clear();
    hoverThisFrame_ = false;
    InputState& in = engine_.input();
    if (!enabled_) {
        for (auto& r : in.TakeClicks())
            if (GameObject* go = r.Get()) Log::Warning("EventSystem: click on '{}' dropped: the event system is off", PathOf(go));
        return;
    }
    UISystem& ui = UISystem::Get();
    // Must come before the samples, because RaycastNoLayout does not bring the layout up to date
    // itself.
    ui.LayoutIfChanged();
    for (auto& r : in.TakeClicks()) {
        if (GameObject* go = r.Get()) Click(go);
        else Log::Warning("EventSystem: a queued click's object is gone");
    }
    double now = engine_.time().unscaledTime;
    std::vector<Sample> samples;
    // The mouse is not sampled while there are touches, so a held mouse press is cancelled by the
    // loop over unseen pointers below.
    if (!in.touches().empty()) {
        for (const Touch& t : in.touches()) {
            bool known = pointers_.count(t.fingerId) > 0;
            Sample s{t.fingerId, t.position, false, false, false};
            switch (t.phase) {
                case TouchPhase::Began: s.down = true; break;
                case TouchPhase::Moved:
                // A finger first noticed after its Began phase is treated as pressed now.
                case TouchPhase::Stationary: s.down = !known; break;
                case TouchPhase::Ended: s.down = !known; s.up = true; break;  // a tap inside one frame
                case TouchPhase::Canceled: s.cancel = known; break;
            }
            if (t.phase == TouchPhase::Canceled && !known) continue;
            samples.push_back(s);
        }
    } else {
        bool known = pointers_.count(kMousePointer) > 0;
        bool held = in.GetMouseButton(0);
        Sample s{kMousePointer, in.mousePosition(), false, false, false};
        s.down = in.GetMouseButtonDown(0) || (held && !known);
        // Down and up can both be set for one frame; Handle then runs the whole press, move and
        // release, so a fast click is not lost.
        s.up = in.GetMouseButtonUp(0) && (known || s.down);
        if (s.down || s.up || held || known) {
            samples.push_back(s);
        } else {
            // No button: no pointer event, so no raycast unless asked whether it is over the UI.
            hoverThisFrame_ = true;
            hoverPos_ = s.pos;
        }
    }
    std::set<int> seen;
    for (auto& s : samples) {
        // A handler may have switched the system off; Process then releases the remaining
        // pointers.
        if (!enabled_) return;
        seen.insert(s.id);
        Handle(s, now, ui);
    }
    // Pointers that vanished without lifting (input reset, the mouse replaced by touches).
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        PointerEventData done = it->second;
        it = pointers_.erase(it);
        Release(done, nullptr, true);
    }
    // The wheel uses a temporary event at the mouse position and leaves pointers_ alone, so
    // scrolling does not affect a press in progress.
    if (float wheel = in.scrollDelta(); wheel != 0) {
        UIHit hit;
        if (ui.RaycastNoLayout(in.mousePosition(), hit))
            if (auto* h = dynamic_cast<ScrollHandler*>(FindHandler<ScrollHandler>(hit.object))) {
                PointerEventData d;
                d.pointerId = kMousePointer;
                d.position = in.mousePosition();
                d.hitObject = hit.object;
                h->OnScroll(d, wheel);
            }
    }
}

}  // namespace engine
