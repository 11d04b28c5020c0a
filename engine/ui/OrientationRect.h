#pragma once
// A rect with a second placement for screens wider than tall: HUD parts that share a screen
// edge in portrait can meet in landscape. The content's own rect is the portrait one.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class OrientationRect : public Component {
public:
    Vector2 landscapeAnchorMin{0.5f, 0.5f};
    Vector2 landscapeAnchorMax{0.5f, 0.5f};
    Vector2 landscapePivot{0.5f, 0.5f};
    Vector2 landscapeAnchoredPosition{0, 0};
    Vector2 landscapeSizeDelta{100, 100};

    static void Describe(TypeBuilder<OrientationRect>& t) {
        t.Field("landscapeAnchorMin", &OrientationRect::landscapeAnchorMin);
        t.Field("landscapeAnchorMax", &OrientationRect::landscapeAnchorMax);
        t.Field("landscapePivot", &OrientationRect::landscapePivot);
        t.Field("landscapeAnchoredPosition", &OrientationRect::landscapeAnchoredPosition);
        t.Field("landscapeSizeDelta", &OrientationRect::landscapeSizeDelta);
    }

    void Awake() override;
    void Update() override;
    // Puts the rect for the current screen; a no-op while the orientation is unchanged.
    void Apply();

private:
    RectData portrait_;
    int applied_ = -1;  // 0 portrait, 1 landscape, -1 not yet
};

}  // namespace engine
