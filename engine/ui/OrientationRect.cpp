/*
 * Switches a rect between its own placement and a landscape one. Awake must save the portrait rect
 * before the first Apply can overwrite it; Update then calls Apply, which writes only when the
 * orientation differs from applied_.
 */
#include "engine/ui/OrientationRect.h"

#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"

namespace engine {

TY_REGISTER(OrientationRect);

void OrientationRect::Awake() {
    if (!transform()->isRect()) {
        Log::Warning("OrientationRect on '{}': not a rect, nothing to place", gameObject()->name());
        SetEnabled(false);
        return;
    }
    portrait_ = transform()->rect();
    Apply();
}

void OrientationRect::Update() { Apply(); }

void OrientationRect::Apply() {
    const Vector2 screen = UISystem::Get().screenSize();
    // A square screen counts as portrait.
    const int landscape = screen.x > screen.y ? 1 : 0;
    if (landscape == applied_) return;
    applied_ = landscape;
    RectData& r = transform()->rect();
    if (!landscape) {
        r = portrait_;
        return;
    }
    r.anchorMin = landscapeAnchorMin;
    r.anchorMax = landscapeAnchorMax;
    r.pivot = landscapePivot;
    r.anchoredPosition = Vector3(landscapeAnchoredPosition, portrait_.anchoredPosition.z);
    r.sizeDelta = landscapeSizeDelta;
}

}  // namespace engine
