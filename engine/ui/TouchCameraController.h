#pragma once
// A map-like camera steered by touch, on the camera's own object: one finger (or the mouse)
// drags the ground under it, two fingers pinch to zoom, the wheel zooms; the point looked at
// stays inside bounds and the distance inside its range. Fingers that come down on the UI are
// left to the UI. Screen rays come from the UI service's ray provider (the main camera);
// without one a 60-degree lens on this object is assumed.
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/ui/UISystem.h"

namespace engine {

class TouchCameraController : public Component {
public:
    bool pan = true;
    bool zoom = true;
    float groundHeight = 0;
    Vector2 boundsMin{-50, -50};  // x, z of the point looked at
    Vector2 boundsMax{50, 50};
    float minDistance = 10;
    float maxDistance = 60;
    float wheelZoomStep = 0.1f;  // share of the distance per wheel step
    float focusTime = 0.5f;      // real seconds of a focus move
    float longPressTime = 0.8f;  // real seconds
    float dragThreshold = 10;    // pixels before a press becomes a drag

    // A finger (or the mouse) held still for longPressTime; the screen point.
    Event<Vector2> onLongPress;

    static void Describe(TypeBuilder<TouchCameraController>& t) {
        t.Field("pan", &TouchCameraController::pan);
        t.Field("zoom", &TouchCameraController::zoom);
        t.Field("groundHeight", &TouchCameraController::groundHeight);
        t.Field("boundsMin", &TouchCameraController::boundsMin);
        t.Field("boundsMax", &TouchCameraController::boundsMax);
        t.Field("minDistance", &TouchCameraController::minDistance);
        t.Field("maxDistance", &TouchCameraController::maxDistance);
        t.Field("wheelZoomStep", &TouchCameraController::wheelZoomStep);
        t.Field("focusTime", &TouchCameraController::focusTime);
        t.Field("longPressTime", &TouchCameraController::longPressTime);
        t.Field("dragThreshold", &TouchCameraController::dragThreshold);
    }

    // Ground point at the centre of the screen (or straight ahead at the current distance).
    Vector3 FocusPoint() const;
    float Distance() const;
    // Eases the view so the point comes to the screen centre (inside the bounds).
    void FocusOn(const Vector3& point);
    void FocusOn(Transform* target);
    bool isFocusing() const { return focusing_; }
    // Instant moves, kept inside the bounds and the distance range.
    void SetDistance(float d);
    void MoveFocusTo(const Vector3& point);

    void Update() override;
    void OnDisable() override;

private:
    bool GroundAt(Vector2 screen, Vector3& out) const;
    ScreenRay RayAt(Vector2 screen) const;
    void Clamp();
    void PanBetween(Vector2 from, Vector2 to);
    void StepFocus(float dt);

    struct Finger {
        int id = 0;
        Vector2 start{0, 0}, last{0, 0};
        double since = 0;
        bool moved = false, longPressed = false;
        bool onUI = false;  // came down on the UI: not for steering
    };
    std::vector<Finger> fingers_;
    float pinchLast_ = 0;
    bool focusing_ = false;
    Vector3 focusFrom_{0, 0, 0}, focusTo_{0, 0, 0};
    float focusElapsed_ = 0;
};

}  // namespace engine
