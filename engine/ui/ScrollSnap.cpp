/*
 * Turns the ScrollRect on the same object into a pager. Arrange lays the content's active children
 * out in a strip padded so that scrolling by index * Step() centres a page. A finished drag, a
 * page dot or a call picks an index for SnapTo, which sets selected_ at once and leaves LateUpdate
 * to ease the content from from_ to to_. Scroll() subscribes to the drag events on first use, and
 * LateUpdate also keeps the layout and the dots in step with selected_.
 */
#include "engine/ui/ScrollSnap.h"

#include <utility>

#include "engine/ui/Motion.h"
#include "engine/ui/RectEdit.h"

namespace engine {

TY_REGISTER(ScrollSnap);

ScrollRect* ScrollSnap::Scroll() {
    Hook();
    return hooked_.Get();
}

void ScrollSnap::Hook() {
    ScrollRect* s = GetComponent<ScrollRect>();
    // Returning for an already hooked ScrollRect keeps the handlers from being subscribed twice,
    // as this runs on each Scroll() call.
    if (!s || hooked_.Get() == s) return;
    hooked_ = s;
    // A new drag takes over from a running snap, which would otherwise keep overwriting the
    // dragged position.
    s->onBeginDrag.Subscribe(this, [this] { snapping_ = false; });
    s->onEndDrag.Subscribe(this, [this] { EndDrag(); });
}

bool ScrollSnap::Horizontal() {
    ScrollRect* s = Scroll();
    // The strip is vertical only when vertical is the sole enabled axis; with both, neither or no
    // ScrollRect it is horizontal.
    return !s || s->horizontal || !s->vertical;
}

float ScrollSnap::Step() const {
    const ScrollRect* s = GetComponent<ScrollRect>();
    // Repeats the rule of Horizontal(), which a const method can't call because it may hook
    // events.
    bool h = !s || s->horizontal || !s->vertical;
    return (h ? itemSize.x : itemSize.y) + spacing;
}

std::vector<GameObject*> ScrollSnap::Pages() const {
    std::vector<GameObject*> out;
    const ScrollRect* s = GetComponent<ScrollRect>();
    Transform* c = s ? s->content.Get() : nullptr;
    if (!c) return out;
    for (Transform* t : c->children()) {
        GameObject* g = t->gameObject();
        // Hidden and dying objects don't count as pages, so an index refers to the shown children
        // in sibling order and can shift when one is hidden.
        if (g->activeSelf() && !g->IsDestroyPending()) out.push_back(g);
    }
    return out;
}

int ScrollSnap::pageCount() const { return static_cast<int>(Pages().size()); }

GameObject* ScrollSnap::Page(int index) const {
    auto pages = Pages();
    if (index < 0 || index >= static_cast<int>(pages.size())) {
        Log::Error("ScrollSnap '{}': page {} out of range ({} pages)", name(), index, pages.size());
        return nullptr;
    }
    return pages[static_cast<size_t>(index)];
}

std::vector<Toggle*> ScrollSnap::Dots() const {
    std::vector<Toggle*> out;
    Transform* p = pagination.Get();
    if (!p) return out;
    for (Transform* t : p->children())
        if (auto* dot = t->gameObject()->GetComponent<Toggle>(); dot && !t->gameObject()->IsDestroyPending())
            out.push_back(dot);
    return out;
}

void ScrollSnap::HookDots() {
    auto dots = Dots();
    // Runs every frame through SyncDots, so subscriptions are rebuilt only when the number of dots
    // changes.
    if (dots.size() == hookedDots_.size()) return;
    for (auto& r : hookedDots_)
        if (Toggle* d = r.Get()) d->onValueChanged.UnsubscribeAll(this);
    hookedDots_.clear();
    for (size_t i = 0; i < dots.size(); ++i) {
        hookedDots_.emplace_back(dots[i]);
        const int page = static_cast<int>(i);
        dots[i]->onValueChanged.Subscribe(this, [this, page](bool on) {
            // Ignores changes made by SyncDots, dots beyond the last page, and the page already
            // selected.
            if (on && !syncingDots_ && page < pageCount() && page != selected_) SnapTo(page);
        });
    }
}

void ScrollSnap::SyncDots() {
    if (!pagination.Get()) return;
    HookDots();
    auto dots = Dots();
    syncingDots_ = true;
    // The selected one first: in a group that keeps one on, the others can then go off.
    if (selected_ >= 0 && selected_ < static_cast<int>(dots.size()) && !dots[static_cast<size_t>(selected_)]->isOn())
        dots[static_cast<size_t>(selected_)]->SetIsOnWithoutNotify(true);
    // Runs each frame, so a selected dot the user switched off comes back on by the next
    // LateUpdate.
    for (size_t i = 0; i < dots.size(); ++i)
        if (static_cast<int>(i) != selected_ && dots[i]->isOn()) dots[i]->SetIsOnWithoutNotify(false);
    syncingDots_ = false;
}

void ScrollSnap::Arrange() {
    ScrollRect* s = Scroll();
    Transform* c = s ? s->content.Get() : nullptr;
    if (!c) return;
    bool h = Horizontal();
    Vector2 view = ui::LocalRect(s->viewRect()).size;
    auto pages = Pages();
    float n = static_cast<float>(pages.size());
    float step = Step();
    float item = h ? itemSize.x : itemSize.y;
    // Half the space left beside one item, so the first and last pages can reach the centre. For a
    // 400 view, 300 items, spacing 20 and 3 pages: pad is 50, length 100 + 900 + 40 = 1040, and
    // the page centres lie at 200, 520 and 840. An item larger than the view gives a negative pad,
    // which still centres it.
    float pad = ((h ? view.x : view.y) - item) * 0.5f;
    float length = 2 * pad + n * item + std::max(0.0f, n - 1) * spacing;
    if (!c->isRect()) c->MakeRect();
    // Written only where it differs: arranged every frame, an unchanged strip stays settled.
    RectData cd = std::as_const(*c).rect();
    // Anchor and pivot sit at the strip's start, so position 0 shows page 0. anchoredPosition
    // isn't changed here, which keeps the current scroll.
    cd.anchorMin = cd.anchorMax = h ? Vector2(0, 0.5f) : Vector2(0.5f, 1);
    cd.pivot = h ? Vector2(0, 0.5f) : Vector2(0.5f, 1);
    cd.sizeDelta = h ? Vector2(length, itemSize.y) : Vector2(itemSize.x, length);
    ui::WriteRect(c, cd);
    for (size_t i = 0; i < pages.size(); ++i) {
        Transform* t = pages[i]->transform();
        if (!t->isRect()) t->MakeRect();
        RectData d = std::as_const(*t).rect();
        d.anchorMin = d.anchorMax = cd.anchorMin;
        d.pivot = {0.5f, 0.5f};
        d.sizeDelta = itemSize;
        float along = pad + static_cast<float>(i) * step + item * 0.5f;
        // Vertical pages run downwards while y points up, hence the minus.
        d.anchoredPosition = h ? Vector3(along, 0, d.anchoredPosition.z) : Vector3(0, -along, d.anchoredPosition.z);
        ui::WriteRect(t, d);
    }
    ui::Refresh(c);
    // Recorded after the writes and the refresh, so this layout's own changes don't trigger
    // another one next frame.
    arranged_ = ArrangeInput();
}

Vector2 ScrollSnap::PositionFor(int index) {
    float d = static_cast<float>(index) * Step();
    // With a step of 320, page 2 needs the content at x = -640, or at y = 640 in a vertical strip.
    return Horizontal() ? Vector2(-d, 0) : Vector2(0, d);
}

int ScrollSnap::NearestIndex() {
    ScrollRect* s = Scroll();
    int n = pageCount();
    if (!s || n == 0) return 0;
    float step = Step();
    if (!(step > 0)) return 0;
    Vector2 p = s->contentPosition();
    float along = Horizontal() ? -p.x : p.y;
    // At x = -500 and a step of 320, 500 / 320 = 1.56 rounds to page 2; the clamp covers pulls
    // past either end.
    return std::clamp(static_cast<int>(std::lround(along / step)), 0, n - 1);
}

void ScrollSnap::SnapTo(int index, bool instant) {
    int n = pageCount();
    if (index < 0 || index >= n) {
        Log::Error("ScrollSnap '{}': can't snap to page {} ({} pages)", name(), index, n);
        return;
    }
    ScrollRect* s = Scroll();
    if (!s) {
        Log::Error("ScrollSnap '{}': no ScrollRect on the object", name());
        return;
    }
    // Pages may have changed since the last frame, so the strip is laid out before a target is
    // computed from it.
    Arrange();
    int previous = selected_;
    selected_ = index;
    // Leftover inertia would otherwise push the content away from the target.
    s->StopMovement();
    to_ = PositionFor(index);
    if (instant || !(snapTime > 0)) {
        snapping_ = false;
        s->SetContentPosition(to_);
    } else {
        from_ = s->contentPosition();
        elapsed_ = 0;
        snapping_ = true;
    }
    SyncDots();
    // Raised last, when the snap state is complete, so a listener may call SnapTo itself. Snapping
    // back to the same page raises nothing.
    if (index != previous) onSelectionChanged.Raise(index, previous);
}

void ScrollSnap::ScrollToCenter() {
    if (pageCount() > 0) SnapTo(NearestIndex());
}

void ScrollSnap::EndDrag() {
    ScrollRect* s = Scroll();
    int n = pageCount();
    if (!s || n == 0) return;
    int target = NearestIndex();
    Vector2 v = s->velocity();
    float toward = Horizontal() ? -v.x : v.y;  // positive: towards later pages
    // A short fast drag still has the old page nearest, so a flick moves one page on. If the drag
    // already reached another page, the flick adds nothing.
    if (std::abs(toward) > flickSpeed && target == selected_) target = std::clamp(selected_ + (toward > 0 ? 1 : -1), 0, n - 1);
    SnapTo(target);
}

void ScrollSnap::AddToBack(GameObject* page) {
    ScrollRect* s = Scroll();
    Transform* c = s ? s->content.Get() : nullptr;
    if (!page || !c) {
        Log::Error("ScrollSnap '{}': can't add a page ({})", name(), page ? "no content" : "no object");
        return;
    }
    page->transform()->MakeRect();
    ui::SetParent(page->transform(), c, false);
    page->transform()->SetAsLastSibling();
    Arrange();
    if (s) s->SetContentPosition(PositionFor(selected_));
}

void ScrollSnap::Remove(int index) {
    GameObject* page = Page(index);
    if (!page) return;
    // Detached before Destroy, so the pageCount() and Arrange() calls below no longer see it.
    page->transform()->SetParent(nullptr, false);
    page->SetActive(false);
    Destroy(page);
    int n = pageCount();
    // Removing the last of 3 pages while it is selected moves selected_ from 2 to 1; an emptied
    // list gives 0. onSelectionChanged isn't raised.
    selected_ = std::clamp(selected_, 0, std::max(0, n - 1));
    Arrange();
    if (ScrollRect* s = Scroll()) s->SetContentPosition(PositionFor(selected_));
}

void ScrollSnap::SetItemSize(Vector2 size) {
    // Written as a negated test so that NaN is refused too.
    if (!(size.x > 0) || !(size.y > 0)) {
        Log::Error("ScrollSnap '{}': item size {} x {} refused", name(), size.x, size.y);
        return;
    }
    itemSize = size;
    // to_ was computed from the old step, so a running snap is dropped and the selected page is
    // centred at once.
    snapping_ = false;
    Arrange();
    if (ScrollRect* s = Scroll()) s->SetContentPosition(PositionFor(selected_));
}

void ScrollSnap::Start() {
    Arrange();
    int n = pageCount();
    if (n == 0) return;
    // An out-of-range startIndex is clamped silently, and the initial selection raises no event.
    selected_ = std::clamp(startIndex, 0, n - 1);
    if (ScrollRect* s = Scroll()) s->SetContentPosition(PositionFor(selected_));
    SyncDots();
}

ScrollSnap::Arranged ScrollSnap::ArrangeInput() {
    return {Transform::LayoutClock(), itemSize, spacing, Horizontal()};
}

void ScrollSnap::LateUpdate() {
    if (!(ArrangeInput() == arranged_)) Arrange();
    SyncDots();
    ScrollRect* s = Scroll();
    if (!s || !snapping_) return;
    elapsed_ += Time::unscaledDeltaTime();
    // Setting snapTime to 0 during a snap finishes it on this frame.
    float t = snapTime > 0 ? elapsed_ / snapTime : 1;
    s->StopMovement();
    Vector2 p = glm::mix(from_, to_, ui::motion::EaseOutCubic(t));
    // Lands on to_ itself, so the final position doesn't depend on the easing or on frame length.
    s->SetContentPosition(t >= 1 ? to_ : p);
    if (t >= 1) snapping_ = false;
}

}  // namespace engine
