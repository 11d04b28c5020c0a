/*
 * Finds the root canvas of a UI tree, works out pixels per canvas unit and combines the canvas
 * groups above an object. Render and scale settings are read from the topmost canvas, so nested
 * canvases follow it. The parent walks run afresh on each call, with nothing cached to invalidate
 * when objects are reparented.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/UISystem.h"

namespace engine {

TY_REGISTER(Canvas);
TY_REGISTER(CanvasGroup);
TY_REGISTER(RectMask);

bool Canvas::isRootCanvas() const {
    for (const Transform* p = transform()->parent(); p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* top = this;
    for (const Transform* p = transform()->parent(); p; p = p->parent())
        if (Canvas* c = p->gameObject()->GetComponent<Canvas>()) top = c;
    return top;
}

bool Canvas::isOverlay() const {
    return const_cast<Canvas*>(this)->rootCanvas()->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    if (root->renderMode == CanvasRenderMode::WorldSpace) return 1;
    if (root->scaleMode == CanvasScaleMode::ConstantPixelSize) {
        Engine* e = Engine::TryCurrent();
        float display = e ? e->Service<UISystem>().screen().scale : 1;
        float s = root->scaleFactor * display;
        // A zero, negative or non-finite product falls back to 1.
        return s > 0 && std::isfinite(s) ? s : 1;
    }
    Engine* e = Engine::TryCurrent();
    Vector2 screen = e ? e->Service<UISystem>().screenSize() : Vector2(1080, 1920);
    Vector2 ref = root->referenceResolution;
    // Written as a negated test so that NaN is caught as well as zero and negative sizes.
    if (!(ref.x > 0) || !(ref.y > 0)) return 1;
    float m = math::Clamp01(root->matchWidthOrHeight);
    // With a 1080x1920 reference, a 2160x1920 screen and match 0.5, the logs are 1 and 0, and the
    // scale is 2^0.5, about 1.41.
    float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
    return std::exp2(math::Lerp(lw, lh, m));
}

void Canvas::Awake() { transform()->MakeRect(); }

void Canvas::OnEnable() {
    UISystem::Get().AddCanvas(this);
    EventSystem::Get();  // a canvas on screen means pointers must be routed
}

void Canvas::OnDisable() {
    // The Try lookups allow for a canvas being disabled when the engine or UI service no longer
    // exists.
    if (Engine* e = Engine::TryCurrent())
        if (auto* ui = e->TryService<UISystem>()) ui->RemoveCanvas(this);
}

void CanvasGroup::SetAlpha(float a) {
    if (!std::isfinite(a)) {
        Log::Error("CanvasGroup '{}': alpha {} refused", name(), a);
        return;
    }
    alpha_ = std::clamp(a, 0.0f, 1.0f);
}

void RectMask::Awake() { transform()->MakeRect(); }

namespace ui {

template <typename F>
static void ForGroupsUp(const GameObject* go, F&& f) {
    // Walks from the object to the root. Disabled groups neither count nor stop the walk.
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (auto& comp : t->gameObject()->components())
            if (auto* g = detail::As<CanvasGroup>(comp.get()); g && g->IsAlive() && g->enabled()) {
                if (!f(*g)) return;
                // Takes effect after the remaining groups on this object, so siblings still count.
                // Alpha 0.5 under 0.8 gives 0.4, or 0.5 if the inner group ignores its parents.
                stop = stop || g->ignoreParentGroups;
            }
        if (stop) return;
    }
}

float GroupAlpha(const GameObject* go) {
    float a = 1;
    ForGroupsUp(go, [&](const CanvasGroup& g) {
        a *= g.alpha();
        return true;
    });
    return a;
}

bool GroupsAllowInteraction(const GameObject* go) {
    bool ok = true;
    ForGroupsUp(go, [&](const CanvasGroup& g) {
        ok = ok && g.interactable;
        return ok;
    });
    return ok;
}

bool GroupsBlockRaycasts(const GameObject* go) {
    bool ok = true;
    ForGroupsUp(go, [&](const CanvasGroup& g) {
        ok = ok && g.blocksRaycasts;
        return ok;
    });
    return ok;
}

}  // namespace ui
}  // namespace engine
