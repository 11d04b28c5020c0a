#pragma once
// The HUD's warning for forklifts with an empty battery: a button with their count, and a
// focus camera that swings to each of them in turn.
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/world/vehicles/VehiclePawn.h"

namespace VehicleEngine {
class ForkliftEnegyController;
}

class AutomationUIController : public Singleton<AutomationUIController> {
public:
    static constexpr int kFocusPriority = 20;
    static constexpr int kRestPriority = 1;
    static constexpr float kShowDelay = 2.0f;

    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Text> _notificationCountText;
    engine::Ref<engine::VirtualCamera> _forkliftFocusVCam;
    engine::Ref<engine::Transform> _focusTarget;
    engine::Ref<engine::Transform> _loaderTransform;
    std::vector<engine::Ref<VehicleEngine::ForkliftEnegyController>> _forkliftEnegyControllers;
    int _forkliftIndex = 0;
    bool _buttonVisible = false;

    static void Describe(engine::TypeBuilder<AutomationUIController>& t) {
        t.Field("_button", &AutomationUIController::_button)
            .Field("_notificationCountText", &AutomationUIController::_notificationCountText);
        t.Method("HandleForkliftWarningButtonClick", &AutomationUIController::HandleForkliftWarningButtonClick)
            .Method("ShowNotificationButton", &AutomationUIController::ShowNotificationButton)
            .Method("HideNotificationButton", &AutomationUIController::HideNotificationButton)
            .Method("DefocusOnForklift", &AutomationUIController::DefocusOnForklift);
    }

    engine::Transform* ButtonRectTransform() const { return _button ? _button->transform() : nullptr; }
    int Count() const { return static_cast<int>(_forkliftEnegyControllers.size()); }
    bool Listed(const VehicleEngine::ForkliftEnegyController* f) const;

    void AddForklift(VehicleEngine::ForkliftEnegyController* forklift);
    void RemoveForklift(VehicleEngine::ForkliftEnegyController* forklift);
    void ForkliftWarningButtonClick(float timer);
    void HandleForkliftWarningButtonClick() { ForkliftWarningButtonClick(2); }
    void ShowNotificationButton();
    void HideNotificationButton();
    void FocusOnForklift(float timer);
    void DefocusOnForklift();
    void VehicleChangeEvent(VehiclePawn* pawn, float);

    void Awake() override;
    void OnDestroy() override;

private:
    void UpdateCount();
    // The delayed show after a return to the loader: only while some forklift is still empty.
    void DelayedShow();
};

// The focus camera: follows the focus target.
class AutomationEnergyFocusCameraController : public Singleton<AutomationEnergyFocusCameraController> {
public:
    engine::Ref<engine::VirtualCamera> vCam;
    static void Describe(engine::TypeBuilder<AutomationEnergyFocusCameraController>&) {}
    void Awake() override;
};

// The node the focus camera follows; moved by the warning button.
class AutomationEnergyFocusTargetController : public Singleton<AutomationEnergyFocusTargetController> {
public:
    static void Describe(engine::TypeBuilder<AutomationEnergyFocusTargetController>&) {}
};

// A forklift upgrade button kept hidden; the upgrade centre's tab is where the upgrades are bought.
class ForkliftUpgradeButtonController : public Singleton<ForkliftUpgradeButtonController> {
public:
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    static void Describe(engine::TypeBuilder<ForkliftUpgradeButtonController>& t) {
        t.Field("_canvasGroup", &ForkliftUpgradeButtonController::_canvasGroup);
    }
    void ToggleButtonVisibility(bool value);
    void Awake() override;
};

// A camera that can follow one forklift.
class ForkliftUpgradeCameraController : public Singleton<ForkliftUpgradeCameraController> {
public:
    engine::Ref<engine::VirtualCamera> _vCam;
    static void Describe(engine::TypeBuilder<ForkliftUpgradeCameraController>& t) {
        t.Field("_vCam", &ForkliftUpgradeCameraController::_vCam);
    }
    void SetFollowTarget(engine::Transform* forkliftTransform);
    void Awake() override {
        if (!_vCam) _vCam = GetComponent<engine::VirtualCamera>();
    }
};
