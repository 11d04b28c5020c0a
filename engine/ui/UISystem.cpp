/*
 * Lays out canvases, sorts them into layers, and uses those to find what a pointer hits and to
 * list what is drawn. Layout and LayoutIfChanged compare Transform::LayoutClock with laidOutClock_
 * to decide whether LayoutPass must run again. SortedLayers returns layers back to front:
 * CollectDrawList goes through them forwards, RaycastNoLayout backwards. Walk and RayWalk both
 * leave out nested canvases that sort themselves, as those are layers of their own, and both apply
 * groups and masks; a rule changed in one needs the same change in the other. items_ and masks_
 * are scratch space, refilled for each layer.
 */
#include "engine/ui/UISystem.h"

#include "engine/camera/Camera.h"

#include <algorithm>
#include <utility>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectEdit.h"

namespace engine {

namespace {
// Sibling path from the root, for a stable hierarchy order of layers.
std::vector<int> TreePath(const Transform* t) {
    std::vector<int> path;
    // A root has no siblings to count, so its instance id stands in. Compared element by element,
    // a parent's path sorts before its children's, as it is their prefix.
    for (; t; t = t->parent()) path.push_back(t->parent() ? t->GetSiblingIndex() : t->GetInstanceID());
    std::reverse(path.begin(), path.end());
    return path;
}

// Bits, since one component may be several of these at once.
enum Kind : uint8_t { kCanvas = 1, kGroup = 2, kMask = 4, kGraphic = 8, kLayout = 16 };

// What a component is to the UI walks, worked out once per type: the walks run every frame
// over every node, and casts cost more than the rest of the walk.
uint8_t KindOf(Component* c) {
    // Wider than the uint8_t result so that -1 can't collide with a set of bits; a type that is
    // none of these is cached as 0. Nothing locks it, so calls must stay on one thread.
    static std::vector<int16_t> cache;  // by type id: -1 not known yet
    const auto id = static_cast<size_t>(c->Type().id);
    if (id >= cache.size()) cache.resize(id + 1, -1);
    if (cache[id] >= 0) return static_cast<uint8_t>(cache[id]);
    uint8_t k = 0;
    if (dynamic_cast<Canvas*>(c)) k |= kCanvas;
    if (dynamic_cast<CanvasGroup*>(c)) k |= kGroup;
    if (dynamic_cast<RectMask*>(c)) k |= kMask;
    if (dynamic_cast<Graphic*>(c)) k |= kGraphic;
    if (dynamic_cast<LayoutGroup*>(c)) k |= kLayout;
    cache[id] = k;
    return k;
}

// Returns the first live group even when it is disabled, so callers check enabled() themselves.
LayoutGroup* LayoutOf(GameObject* go) {
    for (auto& comp : go->components())
        if ((KindOf(comp.get()) & kLayout) && comp->IsAlive()) return static_cast<LayoutGroup*>(comp.get());
    return nullptr;
}

// The same line in a child's local space (the line parameter is unchanged by the mapping).
ScreenRay IntoChild(const Transform* c, const ScreenRay& r) {
    // Undoes translation, rotation and scale in that order; the direction skips the translation
    // and must not be normalised here. An axis of zero scale gives 0 instead of an infinity, and
    // with z flattened PlaneHit then finds no hit.
    Quaternion inv = glm::inverse(c->localRotation());
    Vector3 s = c->localScale();
    auto div = [](Vector3 v, Vector3 k) {
        return Vector3(k.x != 0 ? v.x / k.x : 0, k.y != 0 ? v.y / k.y : 0, k.z != 0 ? v.z / k.z : 0);
    };
    return {div(inv * (r.origin - c->localPosition()), s), div(inv * r.direction, s)};
}

// Where the line meets the local z = 0 plane.
bool PlaneHit(const ScreenRay& r, bool forwardOnly, Vector2& local) {
    if (std::abs(r.direction.z) < 1e-9f) return false;
    float t = -r.origin.z / r.direction.z;
    if (forwardOnly && t < 0) return false;
    local = Vector2(r.origin + r.direction * t);
    return std::isfinite(local.x) && std::isfinite(local.y);
}

// A rect's own rectangle from its parent's, without walking up the tree.
ui::Rect OwnRect(const Transform* t, const ui::Rect& parentRect, bool parentIsRect) {
    if (!t->isRect()) return {};
    const RectData& d = t->rect();
    // Anchors take a share of the parent and sizeDelta adds to it: parent width 200, anchors 0.25
    // to 0.75 and sizeDelta 10 give 110. With pivot 0.5 the rectangle then starts at -55.
    Vector2 size = parentIsRect ? parentRect.size * (d.anchorMax - d.anchorMin) + d.sizeDelta : d.sizeDelta;
    return {-d.pivot * size, size};
}

// Starts at t itself. A layer that sorts itself is still hidden by a disabled canvas anywhere
// above it.
bool AncestorCanvasesEnabled(const Transform* t) {
    for (const Transform* p = t; p; p = p->parent())
        for (auto& comp : p->gameObject()->components())
            if (auto* c = detail::As<Canvas>(comp.get()); c && c->IsAlive() && !c->enabled()) return false;
    return true;
}
}  // namespace

UISystem::UISystem(Engine& e) : engine_(e) {
    system_ = e.AddSystem(Phase::UILayout, [this] { Layout(); });
    // World-space canvases and the touch camera take their screen rays from the main camera.
    rays_ = [](Vector2 p, ScreenRay& r) {
        auto* c = Camera::main();
        if (!c) return false;
        auto ray = c->ScreenPointToRay(p);
        r = {ray.origin, ray.direction};
        return true;
    };
}

// The registered callback holds this, so it must be removed before the object is gone.
UISystem::~UISystem() { engine_.RemoveSystem(system_); }

void UISystem::SetScreen(int width, int height, float dpi, float scale) {
    // Written as !(x > 0) so that NaN is refused as well.
    if (width <= 0 || height <= 0 || !(dpi > 0) || !(scale > 0)) {
        Log::Error("UI: screen {} x {} (dpi {}, scale {}) refused", width, height, dpi, scale);
        return;
    }
    screen_ = {width, height, dpi, scale};
    // Canvas sizes depend on the screen, so the clock is moved to make the next layout run.
    ++Transform::LayoutClock();
    // One screen: the cameras draw to the same display.
    Cameras::Get().SetDisplaySize(width, height);
}

bool UISystem::WorldRay(Vector2 p, ScreenRay& out) const {
    if (!rays_) return false;
    if (!rays_(p, out)) return false;
    // The provider's direction may have any length; a zero or NaN length counts as no ray. out may
    // have been written even when this returns false.
    float len = glm::length(out.direction);
    if (!(len > 1e-9f)) return false;
    out.direction /= len;
    return true;
}

void UISystem::AddCanvas(Canvas* c) {
    for (auto& r : canvases_)
        if (r.Get() == c) return;
    canvases_.emplace_back(c);
    ++Transform::LayoutClock();
}

void UISystem::RemoveCanvas(Canvas* c) {
    // Sweeps out references to destroyed canvases along the way.
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.Get() == c; });
    ++Transform::LayoutClock();
}

// ------------------------------------------------------------------ layout
void UISystem::PlaceRootCanvas(Canvas* c) {
    if (!c->isOverlay()) return;
    Transform* t = c->transform();
    float s = c->ScaleFactor();
    Vector2 screen = screenSize();
    RectData d = std::as_const(*t).rect();
    // Size in canvas units, which the scale turns back into pixels: 1920 pixels at scale 2 is 960
    // units. Placing the pivot at pivot * screen puts the lower left corner at the world origin,
    // so world x and y on an overlay are screen pixels.
    d.sizeDelta = screen / s;
    ui::WriteRect(t, d);
    Vector3 pos(d.pivot * screen, 0);
    if (Transform* p = t->parent()) {
        t->SetPosition(pos);
        t->SetRotation(math::Identity());
        Vector3 ps = p->lossyScale();
        // Divides out the parent's scale so that the canvas ends up at s in the world: under a
        // parent of scale 4, s = 2 needs a local 0.5. A zero parent scale can't be divided out,
        // and s is used as it is.
        auto safe = [s](float v) { return v != 0 ? s / v : s; };
        t->SetLocalScale({safe(ps.x), safe(ps.y), safe(ps.z)});
    } else {
        t->SetLocalPosition(pos);
        t->SetLocalRotation(math::Identity());
        t->SetLocalScale({s, s, s});
    }
}

// Keeps localPosition and anchoredPosition in step, in either direction. If the position is still
// what the last pass left, the anchors decide it; if something moved it since, the move is written
// back into anchoredPosition. With the anchor reference at x 100 and anchoredPosition 20 the
// position is 120; code that sets 150 turns anchoredPosition into 50.
void UISystem::SyncRect(Transform* t, const ui::Rect& parentRect, bool parentIsRect) {
    const RectData& d = std::as_const(*t).rect();
    Vector2 ref = parentIsRect ? ui::AnchorReference(t, parentRect) : Vector2(0, 0);
    Vector3 derived(ref + Vector2(d.anchoredPosition), d.anchoredPosition.z);
    Vector3 cur = t->localPosition();
    uint32_t slot = t->SlotIndex();
    if (slot >= synced_.size()) synced_.resize(slot + 64);
    Synced& s = synced_[slot];
    bool adopt;
    // Slots are reused, so a different generation means the stored position belonged to another
    // transform. A local position of zero is then taken as not placed, and the anchors win.
    if (s.generation != t->SlotGeneration()) {
        // First sight: an object placed by position (a spawn at a point) keeps that place.
        adopt = cur != Vector3(0, 0, 0) && cur != derived;
    } else {
        adopt = cur != s.local;
    }
    if (adopt) {
        RectData r = d;
        r.anchoredPosition = Vector3(Vector2(cur) - ref, cur.z);
        ui::WriteRect(t, r);
    }
    else if (cur != derived) t->SetLocalPosition(derived);
    s.generation = t->SlotGeneration();
    // Read back after the writes above; otherwise the next pass would take this pass's own move
    // for one made from outside.
    s.local = t->localPosition();
}

void UISystem::LayoutTree(Transform* t, const ui::Rect& parentRect, bool parentIsRect) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    // Runs before the children are visited, so whatever it sets on them is picked up in this same
    // pass.
    if (auto* g = LayoutOf(go); g && g->enabled()) g->Arrange();
    if (!t->isRect()) {
        // Without a rectangle here, children have no parent to anchor to: their reference is zero
        // and sizeDelta alone is their size.
        for (Transform* c : t->children()) LayoutTree(c, {}, false);
        return;
    }
    SyncRect(t, parentRect, parentIsRect);
    ui::Rect own = OwnRect(t, parentRect, parentIsRect);
    for (Transform* c : t->children()) LayoutTree(c, own, true);
}

void UISystem::Layout() {
    const uint64_t frame = static_cast<uint64_t>(engine_.time().frameCount);
    const bool changed = Transform::LayoutClock() != laidOutClock_;
    // A pass caused by a change is followed by one more on the next frame, and only a pass that
    // began with an unmoved clock sets settled_. So a change in frame 1 gives passes in frames 1
    // and 2, and frame 3 returns here until the clock moves again.
    if (!changed && (settled_ || laidOutFrame_ == frame || pointerPass_)) {
        // The pointer handling's pass, before time advanced, was this frame's.
        if (pointerPass_) laidOutFrame_ = frame;
        pointerPass_ = false;
        return;
    }
    pointerPass_ = false;
    settled_ = !changed;
    laidOutFrame_ = frame;
    ++layoutPasses_;
    LayoutPass();
    // Read after the pass, so that the pass's own writes don't count as a new change.
    laidOutClock_ = Transform::LayoutClock();
}

// For pointer handling, which needs current rectangles. pointerPass_ tells the next Layout that
// this work was done, so it doesn't repeat it unless the clock has moved since.
void UISystem::LayoutIfChanged() {
    if (Transform::LayoutClock() == laidOutClock_) return;
    settled_ = false;
    pointerPass_ = true;
    ++layoutPasses_;
    LayoutPass();
    laidOutClock_ = Transform::LayoutClock();
}

void UISystem::LayoutPass() {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    // Gathered first, so canvases added or removed during the pass don't disturb the loop; one
    // that died meanwhile is skipped by IsAlive.
    std::vector<Canvas*> roots;
    for (auto& r : canvases_)
        if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    for (Canvas* c : roots) {
        if (!c->IsAlive()) continue;
        Transform* t = c->transform();
        PlaceRootCanvas(c);
        if (auto* g = LayoutOf(c->gameObject()); g && g->enabled()) g->Arrange();
        ui::Rect own = ui::LocalRect(t);
        for (Transform* ch : t->children()) LayoutTree(ch, own, true);
    }
}

// ------------------------------------------------------------------ layers and graphics
std::vector<Canvas*> UISystem::SortedLayers() {
    struct Layer {
        Canvas* canvas;
        bool overlay;
        std::vector<int> path;
    };
    std::vector<Layer> layers;
    for (auto& r : canvases_) {
        Canvas* c = r.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // A nested canvas is drawn as part of the layer around it unless it overrides sorting.
        if (!c->isRootCanvas() && !c->overrideSorting) continue;
        if (!AncestorCanvasesEnabled(c->transform())) continue;
        layers.push_back({c, c->isOverlay(), TreePath(c->transform())});
    }
    // Back to front: world-space canvases, then overlays, each by rising sortingOrder. std::sort
    // isn't stable, so the tree path settles equal orders the same way every time.
    std::sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.path < b.path;
    });
    std::vector<Canvas*> out;
    out.reserve(layers.size());
    for (auto& l : layers) out.push_back(l.canvas);
    return out;
}

UISystem::State UISystem::ApplyGroupAndMask(const GameObject* go, State s, const ui::Rect& rect) {
    for (auto& comp : go->components()) {
        Component* c = comp.get();
        uint8_t k = KindOf(c);
        if (!(k & (kGroup | kMask)) || !c->IsAlive() || !c->enabled()) continue;
        if (k & kGroup) {
            auto* g = static_cast<CanvasGroup*>(c);
            // Ignoring the parents replaces what was inherited instead of combining with it: own
            // alpha 0.8 under 0.5 gives 0.8, not 0.4. Masks are still inherited.
            if (g->ignoreParentGroups) {
                s.alpha = g->alpha();
                s.blocks = g->blocksRaycasts;
            } else {
                s.alpha *= g->alpha();
                s.blocks = s.blocks && g->blocksRaycasts;
            }
        } else {
            // Each entry keeps the index of the mask around it, so the state carries one number
            // for a whole chain. Indices stay valid while the vector grows; pointers would not.
            masks_.push_back({go->transform(), rect, s.mask});
            s.mask = static_cast<int>(masks_.size()) - 1;
        }
    }
    return s;
}

void UISystem::Walk(Transform* t, const Transform* layerRoot, State s, const ui::Rect& parentRect, bool parentIsRect) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    // The layer's own root is exempt, or a nested layer that overrides sorting would skip itself.
    if (t != layerRoot)
        for (auto& comp : go->components())
            if ((KindOf(comp.get()) & kCanvas) && comp->IsAlive() &&
                (!comp->enabled() || static_cast<Canvas*>(comp.get())->overrideSorting))
                return;
    // No parent rectangle is passed in for the layer root, so its own is worked out from the tree.
    ui::Rect own = t == layerRoot ? ui::LocalRect(t) : OwnRect(t, parentRect, parentIsRect);
    int maskBefore = s.mask;
    State inner = ApplyGroupAndMask(go, s, own);
    // A mask clips its children; its own graphic is inside its rectangle anyway.
    for (auto& comp : go->components())
        if ((KindOf(comp.get()) & kGraphic) && comp->IsAlive() && comp->enabled())
            items_.push_back({static_cast<Graphic*>(comp.get()), own, inner.alpha * static_cast<Graphic*>(comp.get())->color.a,
                              inner.blocks, maskBefore});
    // Children come after their parent's graphics in items_, which is what draws them on top.
    // inner goes down by value, so a group or mask here doesn't reach siblings.
    for (Transform* c : t->children()) Walk(c, layerRoot, inner, own, t->isRect());
}

void UISystem::CollectLayer(Canvas* layer) {
    items_.clear();
    masks_.clear();
    // Groups and masks above a nested layer still apply to it.
    std::vector<const GameObject*> above;
    for (Transform* p = layer->transform()->parent(); p; p = p->parent()) above.push_back(p->gameObject());
    State s;
    // Applied from the outermost object inwards, because ignoreParentGroups drops whatever came
    // before it.
    for (auto it = above.rbegin(); it != above.rend(); ++it) s = ApplyGroupAndMask(*it, s, ui::LocalRect((*it)->transform()));
    Walk(layer->transform(), layer->transform(), s, {}, false);
}

// Brings the rectangles up to date first; RaycastNoLayout works with those of the last pass.
bool UISystem::Raycast(Vector2 p, UIHit& out) {
    LayoutIfChanged();
    return RaycastNoLayout(p, out);
}

void UISystem::RayWalk(Transform* t, const Transform* layerRoot, const ScreenRay& ray, bool blocks,
                       const ui::Rect& parentRect, bool parentIsRect, RayBest& best) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    ui::Rect own = t == layerRoot ? ui::LocalRect(t) : OwnRect(t, parentRect, parentIsRect);
    Vector2 local{0, 0};
    bool inside = PlaneHit(ray, best.forwardOnly, local) && own.Contains(local);
    // Graphics are only gathered here and judged after the loop, since a group later in the
    // component list can still change blocks. At most four per object are considered.
    Graphic* graphics[4];
    int graphicCount = 0;
    bool masked = false;
    for (auto& comp : go->components()) {
        Component* c = comp.get();
        uint8_t k = KindOf(c);
        if (!k || !c->IsAlive()) continue;
        if ((k & kCanvas) && t != layerRoot && (!c->enabled() || static_cast<Canvas*>(c)->overrideSorting)) return;
        if (!c->enabled()) continue;
        if (k & kGroup) {
            auto* g = static_cast<CanvasGroup*>(c);
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        }
        if (k & kMask) masked = true;
        if ((k & kGraphic) && graphicCount < 4) graphics[graphicCount++] = static_cast<Graphic*>(c);
    }
    // Later finds overwrite earlier ones, so children beat parents and later siblings beat earlier
    // ones, in keeping with the draw order. A graphic that isn't a raycast target lets the hit
    // below it stand.
    if (inside && blocks)
        for (int i = 0; i < graphicCount; ++i)
            if (graphics[i]->raycastTarget) best = {graphics[i], local, best.forwardOnly};
    // Nothing under a mask is hit outside it.
    if (masked && !inside) return;
    // The ray is carried down one local step at a time, so no node has to invert its full world
    // transform. Children are searched even when this rectangle was missed, as they may reach
    // outside it.
    for (Transform* ch : t->children()) RayWalk(ch, layerRoot, IntoChild(ch, ray), blocks, own, t->isRect(), best);
}

bool UISystem::RaycastNoLayout(Vector2 p, UIHit& out) {
    auto layers = SortedLayers();
    // Topmost layer first; the first layer with a hit ends the search.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        Canvas* layer = *it;
        bool overlay = layer->isOverlay();
        ScreenRay world;
        if (!ui::ScreenRayFor(layer->transform(), p, world)) continue;
        // Groups and masks above a nested layer still apply to it.
        bool blocks = true, clipped = false;
        std::vector<const Transform*> above;
        for (Transform* a = layer->transform()->parent(); a; a = a->parent()) above.push_back(a);
        for (auto ai = above.rbegin(); ai != above.rend() && !clipped; ++ai)
            for (auto& comp : (*ai)->gameObject()->components()) {
                Component* c = comp.get();
                uint8_t k = KindOf(c);
                if (!k || !c->IsAlive() || !c->enabled()) continue;
                if (k & kGroup) {
                    auto* g = static_cast<CanvasGroup*>(c);
                    blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
                }
                Vector2 l{0, 0};
                // One mask above the layer that the pointer is outside of, or whose plane the ray
                // misses, rules out the whole layer.
                if ((k & kMask) && !(ui::RayToLocal(*ai, world, !overlay, l) && ui::LocalRect(*ai).Contains(l))) clipped = true;
            }
        if (clipped) continue;
        Transform* root = layer->transform();
        Vector3 o = root->InverseTransformPoint(world.origin);
        // The direction is the difference of two transformed points, because transforming it as a
        // point would add the translation. It is left unnormalised.
        ScreenRay local{o, root->InverseTransformPoint(world.origin + world.direction) - o};
        RayBest best{nullptr, {0, 0}, !overlay};
        RayWalk(root, root, local, blocks, {}, false, best);
        if (best.graphic) {
            Transform* gt = best.graphic->transform();
            out = {best.graphic, best.graphic->gameObject(), layer, gt->TransformPoint(Vector3(best.local, 0)), best.local};
            return true;
        }
    }
    return false;
}

void UISystem::CollectDrawList(std::vector<UIDrawItem>& out) {
    out.clear();
    // Returns at once when this frame is already laid out and nothing has changed since.
    Layout();
    for (Canvas* layer : SortedLayers()) {
        bool overlay = layer->isOverlay();
        CollectLayer(layer);
        for (auto& it : items_) {
            UIDrawItem d;
            d.graphic = it.graphic;
            d.canvas = layer;
            d.overlay = overlay;
            d.alpha = it.alpha;
            Transform* t = it.graphic->transform();
            const ui::Rect& r = it.rect;
            // Corners go round the rectangle from its minimum: up the left side, across the top
            // and down the right.
            Vector2 a = r.min, b = r.max();
            d.corners[0] = t->TransformPoint({a.x, a.y, 0});
            d.corners[1] = t->TransformPoint({a.x, b.y, 0});
            d.corners[2] = t->TransformPoint({b.x, b.y, 0});
            d.corners[3] = t->TransformPoint({b.x, a.y, 0});
            if (overlay && it.mask >= 0) {
                // Starts practically unbounded and is narrowed by each mask up the chain: 0..100
                // and 50..200 leave 50..100. It can be a screen box because an overlay's world x
                // and y are pixels.
                Vector2 lo(-1e9f), hi(1e9f);
                for (int m = it.mask; m >= 0; m = masks_[static_cast<size_t>(m)].parent) {
                    Transform* mt = masks_[static_cast<size_t>(m)].mask;
                    const ui::Rect& mr = masks_[static_cast<size_t>(m)].rect;
                    Vector3 c0 = mt->TransformPoint({mr.min.x, mr.min.y, 0});
                    Vector3 c1 = mt->TransformPoint({mr.max().x, mr.max().y, 0});
                    // Sorting the two opposite corners keeps the box right when a negative scale
                    // flips the mask.
                    lo = glm::max(lo, glm::min(Vector2(c0), Vector2(c1)));
                    hi = glm::min(hi, glm::max(Vector2(c0), Vector2(c1)));
                }
                d.clipped = true;
                // Masks that don't overlap leave hi below lo, as with 0..100 and 150..200; the
                // size then becomes 0 instead of negative.
                d.clip = {lo, glm::max(hi - lo, Vector2(0, 0))};
            }
            out.push_back(d);
        }
    }
}

}  // namespace engine
