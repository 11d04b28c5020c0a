#pragma once
// Rect transform math. A rect's own rectangle sits around its pivot in its local space; its
// size is the span of its anchors over the parent's rectangle plus sizeDelta, and its local
// position is the pivot's share of the anchor span plus anchoredPosition. Objects of an overlay
// canvas have world positions in screen pixels (origin bottom left, y up).
#include <string>

#include "engine/core/Engine.h"

namespace engine {

class Canvas;
struct ScreenRay;

namespace ui {

struct Rect {
    Vector2 min{0, 0};
    Vector2 size{0, 0};
    Vector2 max() const { return min + size; }
    Vector2 center() const { return min + size * 0.5f; }
    bool Contains(Vector2 p) const {
        return size.x >= 0 && size.y >= 0 && p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

// Own rectangle in own local space (empty for a plain transform).
Rect LocalRect(const Transform* t);
Vector2 RectSize(const Transform* t);
// Where the pivot sits in the parent's space before anchoredPosition is added.
Vector2 AnchorReference(const Transform* t, const Rect& parentRect);

// The topmost canvas on or above t (null outside any canvas).
Canvas* RootCanvas(const Transform* t);
bool IsOverlay(const Transform* t);
// Canvas units -> screen pixels of t's canvas (1 outside a canvas).
float ScaleFactor(const Transform* t);

// Lays out t and its ancestors now, so positions read this frame are current.
void Refresh(Transform* t);
// World corners: bottom left, top left, top right, bottom right.
void GetWorldCorners(Transform* t, Vector3 out[4]);
// Pixel bounds of an overlay rect (world x/y bounds for a world-space canvas).
Rect ScreenRect(Transform* t);
// The point of t's plane under a screen point, in t's local space; false when there is none
// (edge-on, behind the camera, or a world canvas without a screen-ray provider).
bool ScreenPointToLocalPoint(Transform* t, Vector2 screen, Vector2& local);
bool ContainsScreenPoint(Transform* t, Vector2 screen);
// Moves t's pivot under a screen point by changing its anchoredPosition.
void SetScreenPosition(Transform* t, Vector2 screen);
// Re-parents; keeping the world placement adjusts anchoredPosition and sizeDelta so the rect
// stays where it was on screen, otherwise its rect data is kept relative to the new parent.
void SetParent(Transform* t, Transform* parent, bool worldPositionStays = true);
// Anchors to the parent's full rectangle.
void Stretch(Transform* t);
GameObject* CreateRect(std::string name, Transform* parent, Vector2 size = {100, 100});

// The ray a screen point casts into t's canvas: straight into the screen for overlays.
bool ScreenRayFor(const Transform* t, Vector2 screen, ScreenRay& out);
// Ray against t's plane, without laying out first.
bool RayToLocal(const Transform* t, const ScreenRay& ray, bool forwardOnly, Vector2& local, Vector3* world = nullptr);

}  // namespace ui
}  // namespace engine
