/*
 * Moves the player between the factory and the village and hands the main camera over on the way.
 * A change holds inputPending until the shared timer has run for kCameraChangeTime, and neither
 * direction starts while it is held. During the blend the camera brain moves the main camera; in
 * the village the touch controller does, with the brain off. Tutorial steps also arrive here and
 * change the village screen and the touch input as they start or complete.
 */
#include "game/progression/village/VillageViewManager.h"

#include "engine/camera/CameraBrain.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/village/VillageHelpers.h"
#include "game/progression/village/VillageManager.h"
#include "game/progression/village/VillageUI.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(VillageViewManager);

namespace {
constexpr const char* kClickStep = "ClickOnVillageBuilding";
constexpr const char* kUpgradeStep = "UpgradeVillageBuilding";
constexpr const char* kReturnStep = "ReturnToFactory";

::Timer* SharedTimer() { return BuildingSystem::detail::SharedTimer(); }
}  // namespace

void VillageViewManager::Awake() {
    mainCam = engine::Camera::main();
    if (engine::Camera* cam = mainCam.Get()) cameraPerspective = cam->GetComponent<engine::TouchCameraController>();
    if (CameraController* cams = CameraController::Instance()) villageCamera = cams->FindCamera(kVillageCamera);
    if (PlayerController* player = PlayerController::Instance())
        if (engine::FloatingJoystick* stick = player->joystick.Get())
            joystickCanvas = stick->GetComponentInParent<engine::Canvas>(true);
    // Touch stays off until the first arrival in the village, because the brain drives the main
    // camera until then.
    if (engine::TouchCameraController* touch = cameraPerspective.Get()) {
        touch->SetEnabled(false);
        touch->onLongPress.Subscribe(this, [](engine::Vector2) {
            if (VillageBuildingUI* panel = VillageBuildingUI::Instance()) panel->OnFingerOldHandler();
        });
    }
    GameplayLinks::Get().VillageTranslateView.Bind(this, [this](bool special) { TranslateView(special); });
}

void VillageViewManager::Start() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        // One handler serves both events, so it tells a start from a completion by
        // step.Completed().
        tutorial->OnStepStarted.Subscribe(this, &VillageViewManager::TutorialHandler);
        tutorial->OnStepCompleted.Subscribe(this, &VillageViewManager::TutorialHandler);
    }
}

void VillageViewManager::TranslateView(bool isFinalSpecial) {
    if (isLookingVillage)
        TranslateToDefaultView();
    else
        TranslateToVillageView(isFinalSpecial);
}

void VillageViewManager::TranslateToVillageView(bool isFinalSpecial) {
    if (inputPending) return;
    // Set before the screens and listeners run, so IsAtVillage and InputPending already answer for
    // the village while the camera is still moving.
    isLookingVillage = true;
    inputPending = true;
    if (PlayerController* player = PlayerController::Instance()) player->Stop(true);
    // SetTouchCamera also switches the joystick off, but only after the blend; without this line
    // it would stay up for the 1.1 seconds of the move.
    if (engine::Canvas* c = joystickCanvas.Get()) c->SetEnabled(false);
    if (HUD* hud = HUD::Instance()) {
        hud->HideFullView();
        hud->HideViews();
    }
    if (VillageUI* screen = VillageUI::Instance()) {
        screen->Show();
        screen->SetNonInteractablePanel(isFinalSpecial);
    }
    BuildingSystem::detail::ShowCamera(kVillageCamera, nullptr);
    OnTranslateToVillageStarted.Raise(kCameraChangeTime);
    ::Timer* timer = SharedTimer();
    if (!timer) return;
    // Two delays run in turn: after 1.1 s touch takes the camera and input opens, and 0.05 s later
    // a house is focused and OnViewChanged is raised. The focus has to follow
    // SetTouchCamera(true), which turns pan and zoom on, while the click step that the focus
    // starts turns them off.
    timer->Add(this, [this] {
        SetTouchCamera(true);
        inputPending = false;
        if (::Timer* t = SharedTimer())
            t->Add(this, [this] {
                VillageManager* village = VillageManager::Instance();
                VillageBuilding* house = village ? village->LatestVillageBuilding() : nullptr;
                // The newest house is not saved: after a restart the village chain starts on
                // the last built one.
                const TutorialManager* tutorial = TutorialManager::Instance();
                // The count is tested first because back() needs a non-empty list. With three
                // active houses and no latest one, the last of the three is taken.
                if (!house && village && village->ActiveBuildingCount() > 0 && tutorial &&
                    !tutorial->EventIsCompleted(kClickStep))
                    house = village->activeBuildings.back().Get();
                FocusToTargetVillageBuilding(house);
                OnViewChanged.Raise(true);
            }, 0.05f);
    }, kCameraChangeTime);
}

void VillageViewManager::TranslateToDefaultView() {
    if (inputPending) return;
    // TutorialHandler shows the village buttons for this step, so it is completed before the
    // screen is hidden below.
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent(kReturnStep);
    if (HUD* hud = HUD::Instance()) hud->ShowViews();
    if (VillageUI* screen = VillageUI::Instance()) {
        screen->SetNonInteractablePanel(false);
        screen->Hide();
    }
    if (VillageBuildingUI* panel = VillageBuildingUI::Instance()) panel->Hide();
    StartRoutine(ReturnRoutine());
}

engine::Routine VillageViewManager::ReturnRoutine() {
    isLookingVillage = false;
    inputPending = true;
    engine::VirtualCamera* vcam = villageCamera.Get();
    engine::Camera* cam = mainCam.Get();
    if (vcam && cam) {
        // Touch moved the main camera while the brain was off, so the village camera may hold an
        // older pose. Copying the current pose before the brain returns lets the blend start from
        // what the player sees instead of jumping first.
        vcam->transform()->SetPosition(cam->transform()->position());
        vcam->transform()->SetRotation(cam->transform()->rotation());
    }
    PlayerController* player = PlayerController::Instance();
    if (player) player->Stop(false);
    SetTouchCamera(false);
    co_await engine::NextFrame();
    // Fetched again because the player may have gone during the wait; without a player or pawn the
    // follow camera gets a null target.
    player = PlayerController::Instance();
    BuildingSystem::detail::ShowCamera("FollowCamera", player && player->Pawn() ? player->Pawn()->transform() : nullptr);
    if (::Timer* timer = SharedTimer())
        timer->Add(this, [this] {
            // Input opens before the event, so a listener can already start the next change.
            inputPending = false;
            OnViewChanged.Raise(false);
        }, kCameraChangeTime);
}

// The brain and the touch controller both move the main camera, so they are switched in opposite
// directions here. The joystick goes with the brain.
void VillageViewManager::SetTouchCamera(bool value) {
    if (engine::TouchCameraController* touch = cameraPerspective.Get()) touch->SetEnabled(value);
    engine::CameraBrain::Get().SetEnabled(!value);
    SetTouchInput(value);
    if (engine::Canvas* c = joystickCanvas.Get()) c->SetEnabled(!value);
}

void VillageViewManager::SetTouchInput(bool value) {
    if (engine::TouchCameraController* touch = cameraPerspective.Get()) {
        touch->pan = value;
        touch->zoom = value;
    }
}

// Without a house the click step is not started either, as there would be nothing to click on.
void VillageViewManager::FocusToTargetVillageBuilding(VillageBuilding* house) {
    if (!house) return;
    if (engine::TouchCameraController* touch = cameraPerspective.Get()) touch->FocusOn(house->transform());
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent(kClickStep);
}

void VillageViewManager::TutorialHandler(TutorialManager::TutorialStep& step) {
    VillageUI* screen = VillageUI::Instance();
    // Completion runs the same lines as the start and then removes the panel. Pan and zoom stay
    // off until the upgrade step completes, and the buttons stay hidden until the return step.
    if (step.Action == kClickStep) {
        if (screen) {
            screen->SetButtonsVisibility(false);
            screen->SetTutorialPanel(true);
        }
        SetTouchInput(false);
        if (step.Completed() && screen) screen->SetTutorialPanel(false);
    } else if (step.Action == kUpgradeStep && step.Completed()) {
        SetTouchInput(true);
    } else if (step.Action == kReturnStep) {
        // The step asks for the way back, so the way back shows as soon as it starts.
        if (screen) screen->SetButtonsVisibility(true);
    }
}
