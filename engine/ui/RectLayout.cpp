/*
 * Works out rect sizes from anchors and converts between screen points and a rect's local space.
 * Sizes come from walking up the parents, ending at an overlay root canvas, which is the screen
 * divided by its scale factor. World positions are only as fresh as the last sync, so functions
 * that need them call Refresh first, which syncs the chain of parents from the top down. Screen
 * points become rays that are met with the rect's plane and turned into local coordinates.
 */
#include "engine/ui/RectLayout.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {
bool IsRectParent(const Transform* t) { return t && t->isRect(); }

Canvas* OverlayRoot(const Transform* t) {
    Canvas* c = t->gameObject()->GetComponent<Canvas>();
    return c && c->isRootCanvas() && c->isOverlay() ? c : nullptr;
}

// The last layout pass placed this rect: it is shown under an enabled root canvas (a
// hidden one's rects are placed when asked for).
bool PlacedByLayout(const Transform* t) {
    if (!t->gameObject()->activeInHierarchy()) return false;
    // The nearest root canvas decides; with none above, the rect counts as not placed.
    for (const Transform* p = t; p; p = p->parent())
        if (Canvas* c = p->gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) return c->isActiveAndEnabled();
    return false;
}
}  // namespace

Vector2 RectSize(const Transform* t) {
    if (!t || !t->isRect()) return {0, 0};
    if (Canvas* c = OverlayRoot(t)) {
        Engine* e = Engine::TryCurrent();
        Vector2 screen = e ? e->Service<UISystem>().screenSize() : Vector2(1080, 1920);
        return screen / c->ScaleFactor();
    }
    const RectData& d = t->rect();
    Vector2 ps = IsRectParent(t->parent()) ? RectSize(t->parent()) : Vector2(0, 0);
    // The anchors take a share of the parent and sizeDelta adds to it: a 1080 by 1920 parent,
    // anchors (0, 0) to (1, 0.5) and sizeDelta (-40, 0) give 1040 by 960. Without a rect parent,
    // sizeDelta alone is the size.
    return ps * (d.anchorMax - d.anchorMin) + d.sizeDelta;
}

Rect LocalRect(const Transform* t) {
    if (!t || !t->isRect()) return {};
    Vector2 size = RectSize(t);
    // The local origin is the pivot: size (200, 100) with pivot (0.5, 0) starts at (-100, 0).
    return {-t->rect().pivot * size, size};
}

// The point in the parent's local space where the pivot sits when anchoredPosition is zero.
// Anchors 0 to 1 with pivot 0.5 give the parent's middle.
Vector2 AnchorReference(const Transform* t, const Rect& parentRect) {
    const RectData& d = t->rect();
    Vector2 a = d.anchorMin + (d.anchorMax - d.anchorMin) * d.pivot;
    return parentRect.min + parentRect.size * a;
}

Canvas* RootCanvas(const Transform* t) {
    Canvas* top = nullptr;
    for (const Transform* p = t; p; p = p->parent())
        if (Canvas* c = p->gameObject()->GetComponent<Canvas>()) top = c;
    return top;
}

bool IsOverlay(const Transform* t) {
    Canvas* c = t ? RootCanvas(t) : nullptr;
    // Without a canvas the rect is treated as overlay, with world x and y as pixels.
    return !c || c->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
}

float ScaleFactor(const Transform* t) {
    Canvas* c = t ? RootCanvas(t) : nullptr;
    return c ? c->ScaleFactor() : 1.0f;
}

void Refresh(Transform* t) {
    if (!t) return;
    UISystem& ui = UISystem::Get();
    if (ui.LayoutCurrent() && PlacedByLayout(t)) return;
    std::vector<Transform*> chain;
    for (Transform* p = t; p; p = p->parent()) chain.push_back(p);
    // Parents go first, since a child is placed against its parent's rect. A root canvas that is
    // not an overlay is passed over and keeps its own transform.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Transform* node = *it;
        if (Canvas* c = OverlayRoot(node)) {
            ui.PlaceRootCanvas(c);
        } else if (node->isRect() && !(node->gameObject()->GetComponent<Canvas>() &&
                                       node->gameObject()->GetComponent<Canvas>()->isRootCanvas())) {
            Transform* p = node->parent();
            ui.SyncRect(node, LocalRect(p), IsRectParent(p));
        }
    }
}

void GetWorldCorners(Transform* t, Vector3 out[4]) {
    Refresh(t);
    Rect r = LocalRect(t);
    Vector2 a = r.min, b = r.max();
    // Corners run from minimum x and y, up the left side, across and down the right.
    out[0] = t->TransformPoint({a.x, a.y, 0});
    out[1] = t->TransformPoint({a.x, b.y, 0});
    out[2] = t->TransformPoint({b.x, b.y, 0});
    out[3] = t->TransformPoint({b.x, a.y, 0});
}

Rect ScreenRect(Transform* t) {
    Vector3 c[4];
    GetWorldCorners(t, c);
    // The box encloses all four corners, so a 100 by 100 square turned by 45 degrees gives about
    // 141 by 141.
    Vector2 lo(c[0]), hi(c[0]);
    for (auto& p : c) {
        lo = glm::min(lo, Vector2(p));
        hi = glm::max(hi, Vector2(p));
    }
    return {lo, hi - lo};
}

bool ScreenRayFor(const Transform* t, Vector2 screen, ScreenRay& out) {
    if (IsOverlay(t)) {
        out = {{screen.x, screen.y, -1e5f}, {0, 0, 1}};
        return true;
    }
    Engine* e = Engine::TryCurrent();
    return e && e->Service<UISystem>().WorldRay(screen, out);
}

bool RayToLocal(const Transform* t, const ScreenRay& ray, bool forwardOnly, Vector2& local, Vector3* world) {
    Vector3 n = t->rotation() * Vector3(0, 0, 1);
    float denom = glm::dot(ray.direction, n);
    // The ray runs almost parallel to the rect's plane, so there is no usable hit.
    if (std::abs(denom) < 1e-6f) return false;
    float s = glm::dot(t->position() - ray.origin, n) / denom;
    if (forwardOnly && s < 0) return false;
    Vector3 hit = ray.origin + ray.direction * s;
    local = Vector2(t->InverseTransformPoint(hit));
    if (world) *world = hit;
    // The outputs are already written here, so callers must check the result before using them.
    return std::isfinite(local.x) && std::isfinite(local.y);
}

bool ScreenPointToLocalPoint(Transform* t, Vector2 screen, Vector2& local) {
    if (!t) return false;
    Refresh(t);
    ScreenRay ray;
    if (!ScreenRayFor(t, screen, ray)) return false;
    return RayToLocal(t, ray, !IsOverlay(t), local);
}

bool ContainsScreenPoint(Transform* t, Vector2 screen) {
    Vector2 local{0, 0};
    return ScreenPointToLocalPoint(t, screen, local) && LocalRect(t).Contains(local);
}

void SetScreenPosition(Transform* t, Vector2 screen) {
    if (!t) return;
    Refresh(t);
    Transform* p = t->parent();
    if (t->isRect() && IsRectParent(p)) {
        Vector2 lp{0, 0};
        // If the ray misses the parent's plane, the rect stays where it was.
        if (!ScreenPointToLocalPoint(p, screen, lp)) return;
        Vector2 ref = AnchorReference(t, LocalRect(p));
        Vector3& ap = t->rect().anchoredPosition;
        // Inverts the anchor placement: a target of (100, 0) with the reference at (-500, -500)
        // gives (600, 500).
        ap = Vector3(lp - ref, ap.z);
        // The local position follows from anchoredPosition on the next sync.
        t->SetLocalPosition(Vector3(lp, ap.z));
        Refresh(t);
        return;
    }
    Vector3 pos = t->position();
    t->SetPosition({screen.x, screen.y, pos.z});
    Refresh(t);
}

void SetParent(Transform* t, Transform* parent, bool worldPositionStays) {
    if (!t) return;
    if (!t->isRect()) {
        t->SetParent(parent, worldPositionStays);
        return;
    }
    if (!worldPositionStays) {
        t->SetParent(parent, false);
        Refresh(t);
        return;
    }
    // Both chains must be current before the size and world position are carried over.
    Refresh(t);
    if (parent) Refresh(parent);
    // Taken before the move, because stretched anchors would give another size under the new
    // parent.
    Vector2 size = RectSize(t);
    Transform* before = t->parent();
    t->SetParent(parent, true);
    if (t->parent() == before) return;  // refused (a cycle)
    RectData& d = t->rect();
    Transform* p = t->parent();
    Rect pr = IsRectParent(p) ? LocalRect(p) : Rect{};
    // Keeps the size under the new anchors' share: 300 wide, stretched across a parent of 1000,
    // needs a sizeDelta of -700.
    if (IsRectParent(p)) d.sizeDelta = size - pr.size * (d.anchorMax - d.anchorMin);
    else d.sizeDelta = size;
    Vector3 lp = t->localPosition();
    Vector2 ref = IsRectParent(p) ? AnchorReference(t, pr) : Vector2(0, 0);
    d.anchoredPosition = Vector3(Vector2(lp) - ref, lp.z);
    Refresh(t);
}

// The pivot is left alone; with zero offset and sizeDelta the rect covers its parent whatever the
// pivot is.
void Stretch(Transform* t) {
    if (!t) return;
    t->MakeRect();
    RectData& d = t->rect();
    d.anchorMin = {0, 0};
    d.anchorMax = {1, 1};
    d.sizeDelta = {0, 0};
    d.anchoredPosition = {0, 0, 0};
}

GameObject* CreateRect(std::string name, Transform* parent, Vector2 size) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->transform()->MakeRect();
    // This equals the real size only while the two anchors coincide or there is no rect parent.
    go->transform()->rect().sizeDelta = size;
    return go;
}

}  // namespace engine::ui
