/*
 * Switches views by writing priorities on the virtual cameras that Awake collects from the
 * children. ShowCamera sets the current camera and may remember the previous one for
 * ShowTempCamera, while ShowTaskCamera borrows the view and a timer hands it back to the current
 * camera. The zoom methods tween the follow camera's field of view by way of the focal length
 * conversions. Cameras are held as refs and looked up again at each use, so one that is gone is
 * skipped.
 */
#include "game/foundation/CameraController.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "game/foundation/GameManager.h"

TY_REGISTER(CameraController);

// --- lens as focal length

float VcamExtensions::GetFocalLength(const engine::VirtualCamera* vcam) {
    if (!vcam) {
        engine::Log::Warning("VcamExtensions: no camera to read a focal length from");
        return 0;
    }
    // Half the view angle spans half the sensor, so length = height / (2 * tan(half)). A sensor
    // height of 24 with a 90 degree view gives tan(45) = 1 and a length of 12.
    const float half = vcam->lens.fieldOfView * 0.5f * engine::math::kDeg2Rad;
    const float t = std::tan(half);
    // A zero angle would divide by zero below.
    if (t <= 0) return 0;
    return vcam->lens.sensorHeight / (2.0f * t);
}

void VcamExtensions::SetFocalLength(engine::VirtualCamera* vcam, float focalLength) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!vcam || !(focalLength > 0)) {
        engine::Log::Warning("VcamExtensions: focal length {} refused", focalLength);
        return;
    }
    // The inverse of GetFocalLength: height 24 and length 12 give 2 * atan(1), which is 90 degrees
    // again.
    vcam->lens.fieldOfView =
        2.0f * std::atan(vcam->lens.sensorHeight / (2.0f * focalLength)) * engine::math::kRad2Deg;
}

void VcamExtensions::TakeView(engine::VirtualCamera* vcam) {
    if (vcam) vcam->priority = CameraController::kOwnViewPriority;
}

void VcamExtensions::ReleaseView(engine::VirtualCamera* vcam) {
    if (vcam) vcam->priority = CameraController::kOwnIdlePriority;
}

// --- controller

void CameraController::Awake() {
    mainCamera = engine::Camera::main();
    for (engine::VirtualCamera* v : gameObject()->GetComponentsInChildren<engine::VirtualCamera>()) {
        cameras.emplace_back(v);
        // The first child with this name wins; later ones are listed but not used for the zoom.
        if (v->gameObject()->name() == kFollowCamera && !followCam) followCam = v;
    }
    if (cameras.empty())
        engine::Log::Warning("CameraController: no virtual cameras under '{}'", gameObject()->name());
}

engine::Camera* CameraController::MainCamera() {
    if (!mainCamera) mainCamera = engine::Camera::main();
    return mainCamera.Get();
}

std::vector<engine::VirtualCamera*> CameraController::Cameras() const {
    std::vector<engine::VirtualCamera*> out;
    for (const auto& c : cameras)
        if (engine::VirtualCamera* v = c.Get()) out.push_back(v);
    return out;
}

void CameraController::SetAll(int priority) {
    for (engine::VirtualCamera* v : Cameras()) v->priority = priority;
}

engine::VirtualCamera* CameraController::FindCamera(const std::string& name) const {
    for (engine::VirtualCamera* v : Cameras())
        if (v->gameObject()->name() == name) return v;
    return nullptr;
}

// With a target, the shown camera also follows and looks at it; with null its present targets
// stay. If no listed camera has the name, all of them go idle and currentCam keeps its old value.
void CameraController::ShowCamera(const std::string& name, engine::Transform* target) {
    if (target) {
        // Remember what was up, unless it is the tutorial's camera.
        for (engine::VirtualCamera* v : Cameras())
            if (v->priority == kShownPriority && v->gameObject()->name() != kTutorialCamera) {
                tempCamera = v;
                break;
            }
    }
    for (engine::VirtualCamera* v : Cameras()) {
        if (v->gameObject()->name() == name) {
            currentCam = v;
            v->priority = kShownPriority;
            if (target) {
                v->SetFollow(target);
                v->SetLookAt(target);
            }
        } else {
            v->priority = kIdlePriority;
        }
    }
}

void CameraController::ShowTaskCamera(engine::VirtualCamera* taskCamera, float returnTime) {
    if (!taskCamera) {
        engine::Log::Warning("CameraController: no task camera to show");
        return;
    }
    // A repeated call while this camera is up must not schedule a second return.
    if (taskCamera->priority == kShownPriority) return;
    SetAll(kIdlePriority);
    // currentCam is deliberately left alone, because ReturnFromTaskCamera reads it to know where
    // to go back to.
    taskCamera->priority = kShownPriority;
    GameManager* gm = GameManager::Instance();
    ::Timer* timer = gm ? gm->Timer() : nullptr;
    if (timer) {
        timer->Add(
            this, [this] { ReturnFromTaskCamera(); }, returnTime, false, "");
    } else {
        engine::Log::Warning("CameraController: no shared timer; the task camera returns by itself");
        Invoke(
            "task-camera-return", [this] { ReturnFromTaskCamera(); }, returnTime);
    }
}

void CameraController::ReturnFromTaskCamera() {
    SetAll(kIdlePriority);
    // With no current camera, every listed camera stays idle.
    if (engine::VirtualCamera* c = currentCam.Get()) c->priority = kShownPriority;
}

// Brings back the remembered camera without making it current, so a later return from a task
// camera still goes to currentCam.
void CameraController::ShowTempCamera() {
    engine::VirtualCamera* temp = tempCamera.Get();
    if (!temp) return;
    SetAll(kIdlePriority);
    temp->priority = kShownPriority;
}

// The threshold of 0.95 lies between the two stops. At 50 or more a lens at 1.0 is sent to 0.85,
// and further calls find it below 0.95 and start no new tween; under 50 the same holds in the
// other direction.
void CameraController::SetFollowCameraZoom(int stackCount) {
    engine::VirtualCamera* follow = followCam.Get();
    if (!follow) return;
    const float f = VcamExtensions::GetFocalLength(follow);
    if (stackCount >= kWideStack) {
        if (f > kZoomSwitch) ZoomFollowCamera(kWideFocalLength);
    } else if (f < kZoomSwitch) {
        ZoomFollowCamera(kNarrowFocalLength);
    }
}

void CameraController::ZoomFollowCamera(float focalLenght) {
    // One id for all zooms lets a change of direction take over from the lens's present length
    // instead of competing with the old tween.
    engine::Tween::KillId(kZoomTweenId);
    engine::VirtualCamera* follow = followCam.Get();
    if (!follow) return;
    // The tween callbacks hold a ref rather than the raw pointer, so the setter can check the
    // camera at each step.
    engine::Ref<engine::VirtualCamera> cam(follow);
    engine::Tween::ToFloat([cam] { return VcamExtensions::GetFocalLength(cam.Get()); },
                           [cam](float f) {
                               if (engine::VirtualCamera* v = cam.Get()) VcamExtensions::SetFocalLength(v, f);
                           },
                           focalLenght, kZoomTime)
        .SetEase(engine::Ease::Linear)
        .SetId(kZoomTweenId)
        .SetTarget(follow);
}
