#pragma once
// Chooses among the named virtual cameras below it: shows one by name (priority 11, the others
// 10), shows a task camera for a while and returns, widens the follow camera's lens with the
// loader's stack, and hands the scene's main camera to the world code. Components with a
// camera of their own take the view above all of these (20) and give it back (1).
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "game/foundation/Singleton.h"

// A virtual camera's lens read and written as a focal length of its sensor.
struct VcamExtensions {
    // 0 (logged) for a missing camera.
    static float GetFocalLength(const engine::VirtualCamera* vcam);
    // Refused (logged) for a missing camera or a non-positive length.
    static void SetFocalLength(engine::VirtualCamera* vcam, float focalLength);

    // A component's own camera over the controller's: raised above every listed camera, then
    // dropped below them all.
    static void TakeView(engine::VirtualCamera* vcam);
    static void ReleaseView(engine::VirtualCamera* vcam);
};

class CameraController : public Singleton<CameraController> {
public:
    static constexpr int kIdlePriority = 10;
    static constexpr int kShownPriority = 11;
    static constexpr int kOwnViewPriority = 20;
    static constexpr int kOwnIdlePriority = 1;
    static constexpr const char* kFollowCamera = "FollowCamera";
    static constexpr const char* kTutorialCamera = "TutorialCamera";
    static constexpr const char* kZoomTweenId = "FocalLenghtChange";
    static constexpr int kWideStack = 50;
    static constexpr float kWideFocalLength = 0.85f;
    static constexpr float kNarrowFocalLength = 1.0f;
    static constexpr float kZoomSwitch = 0.95f;
    static constexpr float kZoomTime = 0.3f;

    engine::Ref<engine::Camera> focusCamera;

    static void Describe(engine::TypeBuilder<CameraController>& t) {
        t.Field("focusCamera", &CameraController::focusCamera);
        t.Method("ShowTempCamera", &CameraController::ShowTempCamera);
    }

    // Looked up again while the scene has none yet.
    engine::Camera* MainCamera();
    engine::Camera* FocusCamera() const { return focusCamera.Get(); }

    void ShowCamera(const std::string& name, engine::Transform* target);
    engine::VirtualCamera* FindCamera(const std::string& name) const;
    void ShowTaskCamera(engine::VirtualCamera* taskCamera, float returnTime);
    void ShowTempCamera();
    void SetFollowCameraZoom(int stackCount);
    void ZoomFollowCamera(float focalLenght);

    // What the controller holds (read by tests and the debug view).
    std::vector<engine::VirtualCamera*> Cameras() const;
    engine::VirtualCamera* CurrentCamera() const { return currentCam.Get(); }
    engine::VirtualCamera* TempCamera() const { return tempCamera.Get(); }
    engine::VirtualCamera* FollowCamera() const { return followCam.Get(); }

    void Awake() override;

private:
    void SetAll(int priority);
    void ReturnFromTaskCamera();

    engine::Ref<engine::Camera> mainCamera;
    std::vector<engine::Ref<engine::VirtualCamera>> cameras;
    engine::Ref<engine::VirtualCamera> currentCam;
    engine::Ref<engine::VirtualCamera> tempCamera;
    engine::Ref<engine::VirtualCamera> followCam;
};
