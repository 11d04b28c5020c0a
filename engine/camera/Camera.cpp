/*
 * Keeps a per-engine list of cameras and turns each one's placement and lens into matrices, screen
 * points and rays. A camera joins the list in OnEnable and leaves it in OnDisable, and the static
 * lookups read it through Live(). The projection code takes its angle from VerticalFieldOfView(),
 * so physical and plain lenses share one path, and its pixel size from the display size held
 * beside the list.
 */
#include "engine/camera/Camera.h"

#include <algorithm>

namespace engine {

TY_REGISTER(Camera);

namespace {
// The clamp keeps the tangent finite and above zero, because WorldToViewportPoint divides by it.
// 60 degrees gives about 0.577.
float TanHalf(float fovDeg) { return std::tan(std::clamp(fovDeg, 1e-3f, 179.0f) * math::kDeg2Rad * 0.5f); }
}  // namespace

Camera* Camera::main() {
    Engine* e = Engine::TryCurrent();
    Cameras* reg = e ? e->TryService<Cameras>() : nullptr;
    if (!reg) return nullptr;
    Camera* best = nullptr;
    for (Camera* c : reg->Live())
        if (c->CompareTag("MainCamera") && (!best || c->GetInstanceID() < best->GetInstanceID())) best = c;
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    Engine* e = Engine::TryCurrent();
    Cameras* reg = e ? e->TryService<Cameras>() : nullptr;
    if (!reg) return {};
    auto v = reg->Live();
    // Stable, so cameras of equal depth stay in list order.
    std::stable_sort(v.begin(), v.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return v;
}

float Camera::VerticalFieldOfView() const {
    // In physical mode the stored fieldOfView is ignored: a focal length of 50 on a sensor of 24
    // gives about 27 degrees.
    if (usePhysicalProperties && focalLength > 0 && sensorHeight > 0)
        return FieldOfViewFromFocalLength(focalLength, sensorHeight);
    return fieldOfView;
}

void Camera::SetFieldOfView(float deg) {
    if (!(deg > 0 && deg < 180)) {
        Log::Error("Camera '{}': field of view {} refused", name(), deg);
        return;
    }
    fieldOfView = deg;
    // Physical mode reads the angle back from focalLength, so without this the new angle would
    // have no effect. 60 degrees on a sensor of 24 gives about 20.8.
    if (usePhysicalProperties) focalLength = FocalLengthFromFieldOfView(deg, sensorHeight);
}

void Camera::SetFocalLength(float f) {
    if (!(f > 0) || !std::isfinite(f)) {
        Log::Error("Camera '{}': focal length {} refused", name(), f);
        return;
    }
    focalLength = f;
    fieldOfView = FieldOfViewFromFocalLength(f, sensorHeight);
}

void Camera::ApplyLens(const LensSettings& l) {
    // Called every frame by the brain: a bad lens is skipped quietly rather than logged 60 times a second.
    if (l.sensorHeight > 0) sensorHeight = l.sensorHeight;
    // Must follow the sensor height, from which SetFieldOfView derives the focal length in
    // physical mode.
    if (l.fieldOfView > 0 && l.fieldOfView < 180) SetFieldOfView(l.fieldOfView);
    // The planes are taken as a pair or not at all, so near stays below far.
    if (l.nearClipPlane > 0 && l.farClipPlane > l.nearClipPlane) {
        nearClipPlane = l.nearClipPlane;
        farClipPlane = l.farClipPlane;
    }
}

LensSettings Camera::lens() const { return {VerticalFieldOfView(), nearClipPlane, farClipPlane, sensorHeight}; }

int Camera::pixelWidth() const {
    Engine* e = Engine::TryCurrent();
    return e ? e->Service<Cameras>().displayWidth() : 1080;
}
int Camera::pixelHeight() const {
    Engine* e = Engine::TryCurrent();
    return e ? e->Service<Cameras>().displayHeight() : 1920;
}
float Camera::aspect() const {
    if (aspectOverride > 0) return aspectOverride;
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

Matrix4 Camera::worldToCameraMatrix() const {
    // Built from position and rotation alone, so a scaled object does not stretch the view.
    Matrix4 m = glm::translate(Matrix4(1.0f), transform()->position()) * glm::mat4_cast(transform()->rotation());
    return glm::inverse(m);
}

Matrix4 Camera::projectionMatrix() const {
    // The fields can be set directly, so they are bounded here: far equal to near would divide by
    // zero, and a near of zero would give every point the same depth.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    return glm::perspectiveLH_NO(VerticalFieldOfView() * math::kDeg2Rad, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 local = glm::inverse(transform()->rotation()) * (world - transform()->position());
    float z = local.z;
    // A point in the camera's plane has no projection; keep it finite and far out.
    float safeZ = std::abs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z;
    float t = TanHalf(VerticalFieldOfView());
    float nx = local.x / (safeZ * t * aspect());
    float ny = local.y / (safeZ * t);
    // z is the real depth, not safeZ. Behind the camera the negative depth mirrors x and y, so
    // test the sign of z before using them.
    return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    // Undoes WorldToScreenPoint: on a width of 1080, pixel 540 gives nx = 0 (centre) and pixel
    // 1080 gives 1 (right edge).
    float nx = screen.x / static_cast<float>(std::max(1, pixelWidth())) * 2 - 1;
    float ny = screen.y / static_cast<float>(std::max(1, pixelHeight())) * 2 - 1;
    float t = TanHalf(VerticalFieldOfView());
    Vector3 local(nx * t * aspect() * screen.z, ny * t * screen.z, screen.z);
    return transform()->position() + transform()->rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    Vector3 pos = transform()->position();
    Vector3 nearPoint = NearPlanePoint(screen);
    Vector3 dir = nearPoint - pos;
    float len = glm::length(dir);
    // With the near plane at zero the point coincides with the camera and has no direction, hence
    // the fallback.
    return {nearPoint, len > 1e-9f ? dir / len : transform()->forward()};
}

void Camera::OnEnable() { Cameras::Get().Add(this); }

void Camera::OnDisable() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* reg = e->TryService<Cameras>()) reg->Remove(this);
}

void Cameras::SetDisplaySize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Cameras: display size {} x {} refused", width, height);
        return;
    }
    width_ = width;
    height_ = height;
}

void Cameras::Add(Camera* c) {
    for (auto& r : cameras_)
        if (r.Get() == c) return;
    cameras_.emplace_back(c);
}

void Cameras::Remove(Camera* c) {
    std::erase_if(cameras_, [c](const Ref<Camera>& r) { return !r || r.Get() == c; });
}

std::vector<Camera*> Cameras::Live() const {
    // Destroyed cameras are dropped while reading, which is why the list is mutable. The result is
    // a separate vector, so enabling or disabling cameras while walking it does not disturb the
    // loop.
    std::erase_if(cameras_, [](const Ref<Camera>& r) { return !r; });
    std::vector<Camera*> out;
    for (auto& r : cameras_)
        if (Camera* c = r.Get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

}  // namespace engine
