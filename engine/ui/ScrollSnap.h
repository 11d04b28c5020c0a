#pragma once
// A paged list on a ScrollRect (same object): the content's children are pages of one item
// size laid out along the scroll axis; a drag ends by snapping the nearest page (or the next
// one after a flick) to the viewport's centre.
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ScrollSnap : public Component {
public:
    Vector2 itemSize{300, 300};
    float spacing = 0;
    float snapTime = 0.25f;   // real seconds
    float flickSpeed = 400;   // canvas units per second that turn a drag into a page change
    int startIndex = 0;
    // Optional page dots: its child toggles, in order, follow the selected page, and turning
    // one on snaps to its page.
    Ref<Transform> pagination;

    // (selected, previous) when the selected page changes.
    Event<int, int> onSelectionChanged;

    static void Describe(TypeBuilder<ScrollSnap>& t) {
        t.Field("itemSize", &ScrollSnap::itemSize);
        t.Field("spacing", &ScrollSnap::spacing);
        t.Field("snapTime", &ScrollSnap::snapTime);
        t.Field("flickSpeed", &ScrollSnap::flickSpeed);
        t.Field("startIndex", &ScrollSnap::startIndex);
        t.Field("pagination", &ScrollSnap::pagination);
    }

    int selectedIndex() const { return selected_; }
    int pageCount() const;
    // Checked: out of range logs and gives null.
    GameObject* Page(int index) const;
    bool isSnapping() const { return snapping_; }

    // Centres a page (eased over snapTime, or at once). Out of range: logged, nothing.
    void SnapTo(int index, bool instant = false);
    void Next() { SnapTo(std::min(selected_ + 1, pageCount() - 1)); }
    void Previous() { SnapTo(std::max(selected_ - 1, 0)); }
    // Snaps to the page now nearest the viewport's centre.
    void ScrollToCenter();

    // Moves an object under the content as the last page.
    void AddToBack(GameObject* page);
    // Takes a page out at once and destroys it.
    void Remove(int index);
    void RemoveFromBack() { Remove(pageCount() - 1); }
    // Non-positive sizes are refused (logged).
    void SetItemSize(Vector2 size);
    // Lays the pages out now (also done every frame).
    void Arrange();

    void Start() override;
    void LateUpdate() override;

private:
    ScrollRect* Scroll();
    bool Horizontal();
    float Step() const;
    Vector2 PositionFor(int index);
    int NearestIndex();
    void Hook();
    void EndDrag();
    std::vector<GameObject*> Pages() const;
    std::vector<Toggle*> Dots() const;
    void HookDots();
    void SyncDots();

    int selected_ = 0;
    bool snapping_ = false;
    Vector2 from_{0, 0}, to_{0, 0};
    float elapsed_ = 0;
    Ref<ScrollRect> hooked_;
    std::vector<Ref<Toggle>> hookedDots_;
    bool syncingDots_ = false;
    // What the last Arrange laid out for, so a frame with nothing changed skips it.
    struct Arranged {
        uint64_t layout = 0;
        Vector2 itemSize{0, 0};
        float spacing = 0;
        bool horizontal = false;
        bool operator==(const Arranged&) const = default;
    };
    Arranged arranged_;
    Arranged ArrangeInput();
};

}  // namespace engine
