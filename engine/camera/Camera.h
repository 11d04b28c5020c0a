#pragma once
// The engine camera: a perspective view along its object's forward axis (+Z), up +Y.
// Screen points are pixels of the display with the origin at the bottom left, y up.
#include <vector>

#include "engine/camera/Lens.h"
#include "engine/core/Engine.h"

namespace engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees; derived from the focal length when physical
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool usePhysicalProperties = false;
    float focalLength = 50;
    float sensorHeight = 24;
    float aspectOverride = 0;  // > 0 replaces the display's aspect
    int depth = 0;             // cameras draw in increasing depth
    Color backgroundColor{0.45f, 0.62f, 0.80f, 1};

    static void Describe(TypeBuilder<Camera>& t) {
        t.Field("fieldOfView", &Camera::fieldOfView);
        t.Field("nearClipPlane", &Camera::nearClipPlane);
        t.Field("farClipPlane", &Camera::farClipPlane);
        t.Field("usePhysicalProperties", &Camera::usePhysicalProperties);
        t.Field("focalLength", &Camera::focalLength);
        t.Field("sensorHeight", &Camera::sensorHeight);
        t.Field("aspectOverride", &Camera::aspectOverride);
        t.Field("depth", &Camera::depth);
        t.Field("backgroundColor", &Camera::backgroundColor);
    }

    // The enabled camera tagged "MainCamera" (lowest instance id first), or null.
    static Camera* main();
    // Every enabled camera on an active object, in depth order.
    static std::vector<Camera*> allCameras();

    float VerticalFieldOfView() const;
    void SetFieldOfView(float deg);
    void SetFocalLength(float f);
    void ApplyLens(const LensSettings& lens);
    LensSettings lens() const;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // View space: x right, y up, z forward (left-handed); the projection maps it to clip space
    // with depth in -1..1.
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;

    // x, y in pixels; z = depth in front of the camera (negative: behind it).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // x, y in 0..1 across the display; z as above.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // `screen.z` is the depth in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Starts on the near plane, through the pixel.
    Ray ScreenPointToRay(const Vector2& screen) const;
    Vector3 NearPlanePoint(const Vector2& screen) const { return ScreenToWorldPoint(Vector3(screen, nearClipPlane)); }

    void OnEnable() override;
    void OnDisable() override;
};

// Per-engine list of cameras and the size of the display they draw to (headless default
// 1080 x 1920, the UI's reference portrait screen). The front end sets the real size.
class Cameras {
public:
    explicit Cameras(Engine&) {}
    static Cameras& Get() { return Engine::Current().Service<Cameras>(); }

    // Non-positive sizes are refused (logged).
    void SetDisplaySize(int width, int height);
    int displayWidth() const { return width_; }
    int displayHeight() const { return height_; }

    void Add(Camera* c);
    void Remove(Camera* c);
    std::vector<Camera*> Live() const;

private:
    int width_ = 1080;
    int height_ = 1920;
    mutable std::vector<Ref<Camera>> cameras_;
};

}  // namespace engine
