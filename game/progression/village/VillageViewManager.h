#pragma once
// The switch between the factory view and the village view: the camera blends to the
// "VillageCamera" and, once there, the main camera is steered by touch (pan, zoom, focus on a
// house) while the joystick and the player rest; back in the factory the follow camera takes
// over again from wherever the player left the village view.
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TouchCameraController.h"
#include "game/foundation/Singleton.h"
#include "game/progression/tutorial/TutorialManager.h"

class VillageBuilding;

class VillageViewManager : public Singleton<VillageViewManager> {
public:
    static constexpr float kCameraChangeTime = 1.1f;
    static constexpr const char* kVillageCamera = "VillageCamera";

    // The camera starts moving to the village (seconds the move takes).
    engine::Event<float> OnTranslateToVillageStarted;
    // The move to or from the village ended; false: the factory view is back.
    engine::Event<bool> OnViewChanged;

    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::TouchCameraController> cameraPerspective;
    engine::Ref<engine::VirtualCamera> villageCamera;
    engine::Ref<engine::Canvas> joystickCanvas;
    bool isLookingVillage = false;
    bool inputPending = false;

    static void Describe(engine::TypeBuilder<VillageViewManager>&) {}

    bool IsAtVillage() const { return isLookingVillage; }
    bool InputPending() const { return inputPending; }
    // The village view when the factory shows, else the factory view again.
    void TranslateView(bool isFinalSpecial);
    // Both ignored while a change runs.
    void TranslateToVillageView(bool isFinalSpecial);
    void TranslateToDefaultView();
    void SetTouchCamera(bool value);
    void FocusToTargetVillageBuilding(VillageBuilding* house);
    void TutorialHandler(TutorialManager::TutorialStep& step);

    void Awake() override;
    void Start() override;

private:
    // Our touch camera reads input itself: its input switch is its pan and zoom.
    void SetTouchInput(bool value);
    engine::Routine ReturnRoutine();
};
