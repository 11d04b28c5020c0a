#pragma once
// The per-engine UI service: screen settings, the canvases, layout (Phase::UILayout), pointer
// raycasts against the UI and the draw list the front end paints.
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Canvas;
class Graphic;

struct ScreenSettings {
    int width = 1080;
    int height = 1920;
    float dpi = 96;
    float scale = 1;  // display scale of the system (high-density screens)
};

struct ScreenRay {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
};

struct UIHit {
    Graphic* graphic = nullptr;
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;  // the drawing layer hit
    Vector3 worldPoint{0, 0, 0};
    Vector2 localPoint{0, 0};
};

// One graphic to paint, back to front.
struct UIDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // its layer
    bool overlay = true;
    Vector3 corners[4];  // world corners (pixels on overlays): bottom left, top left, top right, bottom right
    float alpha = 1;     // canvas groups x colour alpha
    bool clipped = false;
    ui::Rect clip;       // pixels; overlays only
};

class UISystem {
public:
    explicit UISystem(Engine& e);
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;
    static UISystem& Get() { return Engine::Current().Service<UISystem>(); }

    const ScreenSettings& screen() const { return screen_; }
    Vector2 screenSize() const { return {static_cast<float>(screen_.width), static_cast<float>(screen_.height)}; }
    // Non-positive sizes, dpi or scale are refused (logged).
    void SetScreen(int width, int height, float dpi = 96, float scale = 1);

    // Casts screen points into the 3D world, for world-space canvases and the touch camera;
    // usually the main camera's ScreenPointToRay, wired at start-up.
    using RayProvider = std::function<bool(Vector2 screenPoint, ScreenRay& out)>;
    void SetRayProvider(RayProvider p) { rays_ = std::move(p); }
    bool hasRayProvider() const { return static_cast<bool>(rays_); }
    bool WorldRay(Vector2 screenPoint, ScreenRay& out) const;

    // Runs layout groups and places every rect under the enabled canvases: at most once a
    // frame while nothing moves, and not at all once a still UI has settled (a second pass
    // over unchanged input; see Transform::LayoutClock).
    void Layout();
    // A pass only when something moved since the last one (no settling pass): for pointer
    // handling, which should hit what the last frame showed.
    void LayoutIfChanged();
    // Nothing that can move a rect changed since the last pass.
    bool LayoutCurrent() const { return Transform::LayoutClock() == laidOutClock_; }
    // Layout passes run so far, for tests and benchmarks.
    uint64_t layoutPasses() const { return layoutPasses_; }
    // Topmost raycast target under a screen point (lays out first).
    bool Raycast(Vector2 screenPoint, UIHit& out);
    bool RaycastNoLayout(Vector2 screenPoint, UIHit& out);
    // Everything to paint, back to front: world-space layers, then overlays, each by sorting
    // order; inside a layer, parents before children and siblings in order.
    void CollectDrawList(std::vector<UIDrawItem>& out);
    // Drawing layers (root canvases and nested ones overriding sorting), back to front.
    std::vector<Canvas*> SortedLayers();

    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);

    // Internal: keeps a rect's local position and anchoredPosition in step (whichever changed
    // since the last pass wins; the local position if both did).
    void SyncRect(Transform* t, const ui::Rect& parentRect, bool parentIsRect);
    void PlaceRootCanvas(Canvas* c);

private:
    struct Item {
        Graphic* graphic;
        ui::Rect rect;  // own rectangle, local space
        float alpha;
        bool blocks;
        int mask;  // index into masks_, -1 for none
    };
    struct MaskNode {
        Transform* mask;
        ui::Rect rect;
        int parent;
    };
    struct State {
        float alpha = 1;
        bool blocks = true;
        int mask = -1;
    };
    struct Synced {
        uint32_t generation = 0;
        Vector3 local{0, 0, 0};
    };
    void LayoutPass();
    void LayoutTree(Transform* t, const ui::Rect& parentRect, bool parentIsRect);
    void CollectLayer(Canvas* layer);
    void Walk(Transform* t, const Transform* layerRoot, State s, const ui::Rect& parentRect, bool parentIsRect);
    State ApplyGroupAndMask(const GameObject* go, State s, const ui::Rect& rect);
    struct RayBest {
        Graphic* graphic;
        Vector2 local;
        bool forwardOnly;
    };
    // Carries the ray down the tree in each node's local space; the last hit in draw order wins.
    void RayWalk(Transform* t, const Transform* layerRoot, const ScreenRay& ray, bool blocks, const ui::Rect& parentRect,
                 bool parentIsRect, RayBest& best);

    Engine& engine_;
    int system_ = 0;
    ScreenSettings screen_;
    RayProvider rays_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Synced> synced_;  // by object slot
    // The layout clock after the last pass, that pass's frame, and whether it ran on
    // unchanged input (a second pass on the same input finds nothing left to move).
    uint64_t laidOutClock_ = 0;
    uint64_t laidOutFrame_ = ~uint64_t{0};
    bool settled_ = false;
    bool pointerPass_ = false;  // LayoutIfChanged ran a pass since the last Layout
    uint64_t layoutPasses_ = 0;
    std::vector<Item> items_;     // scratch of CollectLayer
    std::vector<MaskNode> masks_;
};

}  // namespace engine
