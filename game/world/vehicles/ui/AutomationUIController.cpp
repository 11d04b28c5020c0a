/*
 * Runs the HUD button that warns about listed forklifts and the camera that shows them one by one.
 * AddForklift and RemoveForklift keep the list; the button comes up with an entry and goes with
 * the last one. A click sends the shared focus target to the next forklift and raises the focus
 * camera's priority until a timer lowers it again. A change to the harvester hides the button, and
 * a change to the loader brings it back after a delay. Awake copies the camera and the target from
 * their own singletons, so those must be ready before it runs.
 */
#include "game/world/vehicles/ui/AutomationUIController.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/ForkliftEnegyController.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(AutomationUIController);
TY_REGISTER(AutomationEnergyFocusCameraController);
TY_REGISTER(AutomationEnergyFocusTargetController);
TY_REGISTER(ForkliftUpgradeButtonController);
TY_REGISTER(ForkliftUpgradeCameraController);

using engine::Tween;
using VehicleEngine::ForkliftEnegyController;

void AutomationUIController::Awake() {
    _forkliftEnegyControllers.clear();
    if (auto* cam = AutomationEnergyFocusCameraController::Instance()) _forkliftFocusVCam = cam->vCam;
    if (auto* target = AutomationEnergyFocusTargetController::Instance()) _focusTarget = target->transform();
    if (auto* e = engine::Engine::TryCurrent())
        if (auto* loader = e->FindObjectOfType<VehicleEngine::VehicleLoader>(true)) _loaderTransform = loader->transform();
    if (VehicleChangerPoint* changer = VehicleChangerPoint::Instance())
        changer->OnVehicleChanged.Subscribe(this, &AutomationUIController::VehicleChangeEvent);
    if (engine::Button* b = _button.Get()) {
        b->onClick.Subscribe(this, &AutomationUIController::HandleForkliftWarningButtonClick);
        b->gameObject()->SetActive(false);
        // The show tween grows the button from its current scale to 1, so it has to start at zero
        // to pop in.
        b->transform()->SetLocalScale({0, 0, 0});
    }
    UpdateCount();
}

void AutomationUIController::OnDestroy() {
    if (engine::Button* b = _button.Get()) b->onClick.UnsubscribeAll(this);
    Singleton::OnDestroy();
}

bool AutomationUIController::Listed(const ForkliftEnegyController* f) const {
    return std::any_of(_forkliftEnegyControllers.begin(), _forkliftEnegyControllers.end(),
                       [f](const engine::Ref<ForkliftEnegyController>& r) { return r.Get() == f; });
}

void AutomationUIController::UpdateCount() {
    if (engine::Text* t = _notificationCountText.Get()) t->SetText(std::to_string(Count()));
}

void AutomationUIController::AddForklift(ForkliftEnegyController* forklift) {
    // A null or an already listed forklift changes nothing, so the count never holds the same one
    // twice.
    if (!forklift || Listed(forklift)) return;
    _forkliftEnegyControllers.emplace_back(forklift);
    ShowNotificationButton();
    UpdateCount();
}

void AutomationUIController::RemoveForklift(ForkliftEnegyController* forklift) {
    auto it = std::find_if(_forkliftEnegyControllers.begin(), _forkliftEnegyControllers.end(),
                           [forklift](const engine::Ref<ForkliftEnegyController>& r) { return r.Get() == forklift; });
    // An unlisted forklift returns here, so a caller needn't know whether it was ever added.
    if (it == _forkliftEnegyControllers.end()) return;
    _forkliftEnegyControllers.erase(it);
    UpdateCount();
    if (_forkliftEnegyControllers.empty()) HideNotificationButton();
}

void AutomationUIController::ShowNotificationButton() {
    engine::Button* b = _button.Get();
    if (!b || _buttonVisible) return;
    // Counts as visible from now, so a second show while it grows does nothing.
    _buttonVisible = true;
    b->gameObject()->SetActive(true);
    Tween::Kill(b->transform());
    Tween::Scale(b->transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
}

void AutomationUIController::HideNotificationButton() {
    engine::Button* b = _button.Get();
    if (!b || !_buttonVisible) return;
    // Stops a growth that is still running, so two tweens don't pull at the same scale.
    Tween::Kill(b->transform());
    // The shrink ends later, when the controller may be gone; the callback goes through this Ref
    // and checks it instead of using a raw pointer.
    engine::Ref<AutomationUIController> self(this);
    Tween::Scale(b->transform(), 0.0f, 0.2f).OnComplete([self] {
        AutomationUIController* s = self.Get();
        if (!s) return;
        s->_buttonVisible = false;
        if (engine::Button* button = s->_button.Get()) button->gameObject()->SetActive(false);
    });
}

// Pawns other than the harvester and the loader leave the button as it is. Both branches cancel a
// waiting show first: the harvester must not have the button pop up behind it, and a repeated
// change to the loader restarts the kShowDelay wait instead of queueing a second show.
void AutomationUIController::VehicleChangeEvent(VehiclePawn* pawn, float) {
    if (!pawn) return;
    if (pawn->type == VehicleType::Harvester) {
        CancelInvoke(std::string_view("ShowNotificationButton"));
        HideNotificationButton();
    } else if (pawn->type == VehicleType::Loader && !_forkliftEnegyControllers.empty()) {
        CancelInvoke(std::string_view("ShowNotificationButton"));
        Invoke("ShowNotificationButton", [this] { DelayedShow(); }, kShowDelay);
    }
}

void AutomationUIController::DelayedShow() {
    // A recharge during the delay may have emptied the list.
    if (!_forkliftEnegyControllers.empty()) ShowNotificationButton();
}

void AutomationUIController::ForkliftWarningButtonClick(float timer) {
    // Entries whose forklift no longer exists are dropped first, because the chosen one is used
    // below without a null check.
    _forkliftEnegyControllers.erase(
        std::remove_if(_forkliftEnegyControllers.begin(), _forkliftEnegyControllers.end(),
                       [](const engine::Ref<ForkliftEnegyController>& r) { return !r; }),
        _forkliftEnegyControllers.end());
    if (_forkliftEnegyControllers.empty()) return;
    // Removals may have left the index past the end: with index 2 and two entries left, it becomes
    // 1.
    _forkliftIndex = std::clamp(_forkliftIndex, 0, Count() - 1);
    engine::Transform* target = _focusTarget.Get();
    engine::VirtualCamera* cam = _forkliftFocusVCam.Get();
    if (target) {
        // When the camera isn't focused yet, the target jumps to the loader so the swing starts
        // there. During a focus it moves on from where it is, so a second click travels from one
        // forklift to the next.
        if ((!cam || cam->priority < kFocusPriority) && _loaderTransform) target->SetPosition(_loaderTransform->position());
        Tween::Kill(target);
        ForkliftEnegyController* f = _forkliftEnegyControllers[static_cast<size_t>(_forkliftIndex)].Get();
        Tween::Move(target, f->FocusTransform()->position(), 1.0f).SetEase(engine::Ease::Linear);
    }
    ++_forkliftIndex;
    FocusOnForklift(timer);
    // Wraps for the next click, so three forklifts are visited as 0, 1, 2, 0.
    if (_forkliftIndex >= Count()) _forkliftIndex = 0;
}

void AutomationUIController::FocusOnForklift(float timer) {
    // An earlier click's timer must not end this focus. With a timer of 2, clicks at 0 and 1.5
    // seconds end the focus at 3.5, not at 2.
    CancelInvoke(&AutomationUIController::DefocusOnForklift);
    if (engine::VirtualCamera* cam = _forkliftFocusVCam.Get()) cam->priority = kFocusPriority;
    Invoke(&AutomationUIController::DefocusOnForklift, timer);
}

void AutomationUIController::DefocusOnForklift() {
    if (engine::VirtualCamera* cam = _forkliftFocusVCam.Get()) cam->priority = kRestPriority;
}

void AutomationEnergyFocusCameraController::Awake() {
    vCam = GetComponent<engine::VirtualCamera>();
    if (engine::VirtualCamera* cam = vCam.Get())
        if (auto* target = AutomationEnergyFocusTargetController::Instance()) cam->SetFollow(target->transform());
}

// The object stays active and only its canvas group changes. Raycasts are switched along with the
// alpha, so the hidden button doesn't catch touches meant for what lies behind it.
void ForkliftUpgradeButtonController::ToggleButtonVisibility(bool value) {
    engine::CanvasGroup* g = _canvasGroup.Get();
    if (!g) return;
    g->SetAlpha(value ? 1.0f : 0.0f);
    g->interactable = value;
    g->blocksRaycasts = value;
}

void ForkliftUpgradeButtonController::Awake() { ToggleButtonVisibility(false); }

void ForkliftUpgradeCameraController::SetFollowTarget(engine::Transform* forkliftTransform) {
    if (engine::VirtualCamera* cam = _vCam.Get()) cam->SetFollow(forkliftTransform);
}
