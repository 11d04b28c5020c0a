/*
 * Covers the player's side of the auto harvester: the rental screen, the HUD button, the camera
 * that follows the vehicle and the creator that places it. The screen raises OnTaked with true for
 * a watched ad or false for a purchase, and the rented controller does the charging and starts the
 * time. The button stays hidden until the permanent controller unlocks it and sets the camera's
 * target; a press then gives that camera priority for a while.
 */
#include "game/world/vehicles/AutoHarvesterUI.h"

#include "engine/core/Pool.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/world/vehicles/AutoHarvesterController.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(AutoHarvesterUI);
TY_REGISTER(AutoHarvesterButton);
TY_REGISTER(AutoHarvesterCameraController);
TY_REGISTER(AutoHarvesterCreator);

// ---- rental screen

void AutoHarvesterUI::Awake() { viewer = GetComponent<UIViewer>(); }

void AutoHarvesterUI::Start() {
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, &AutoHarvesterUI::OnRewarded);
}

void AutoHarvesterUI::OnDestroy() {
    // Removed here so the ad manager doesn't keep a handler to a destroyed screen; the base
    // OnDestroy must still run, as this override replaces it.
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    Singleton<AutoHarvesterUI>::OnDestroy();
}

void AutoHarvesterUI::Show() {
    // Halts the player while the screen is open. Hide undoes it, so every way of closing the
    // screen has to go through Hide.
    if (PlayerController* player = PlayerController::Instance()) player->Stop(true);
    if (engine::Text* label = priceText.Get())
        if (const AutoHarvesterController* c = AutoHarvesterController::Instance())
            label->text = Extensions::FormatNumber(c->Price());
    if (UIViewer* v = viewer.Get()) v->ShowView();
    Monetization::RewardedAdSuggested(AdType::AUTO_HARVESTER_AD);
}

void AutoHarvesterUI::Hide() {
    if (PlayerController* player = PlayerController::Instance()) player->Stop(false);
    if (UIViewer* v = viewer.Get()) v->HideView();
}

void AutoHarvesterUI::TakeIt() {
    const AutoHarvesterController* c = AutoHarvesterController::Instance();
    const PlayerStats* stats = PlayerStats::Instance();
    const int price = c ? c->Price() : 0;
    // This only checks the balance to show the message; the money is taken by the controller when
    // it handles OnTaked.
    if (!stats || stats->CurrentMoney() < price) {
        if (FloatingUI* toast = FloatingUI::Instance()) toast->Show("You don't have enough money", 150, 0);
        return;
    }
    OnTaked.Raise(false);
    Hide();
}

// Grants nothing by itself: the rental begins when OnRewarded reports the ad as rewarded.
void AutoHarvesterUI::OnAdButtonClick() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::AUTO_HARVESTER_AD);
}

void AutoHarvesterUI::OnRewarded(AdType type, const Monetization::AdValues&) {
    // The event serves other ad types as well, and those must not start a rental.
    if (type != AdType::AUTO_HARVESTER_AD) return;
    OnTaked.Raise(true);
    Hide();
}

// ---- HUD button

void AutoHarvesterButton::Awake() {
    _canvasGroup = GetComponent<engine::CanvasGroup>();
    ToggleButtonVisibility(false);
}

void AutoHarvesterButton::ToggleButtonVisibility(bool value) {
    engine::CanvasGroup* group = _canvasGroup.Get();
    if (!group) return;
    // The object stays active, so transparency alone isn't enough: a hidden button must also stop
    // taking input and blocking what lies behind it.
    group->SetAlpha(value ? 1.0f : 0.0f);
    group->interactable = value;
    group->blocksRaycasts = value;
}

void AutoHarvesterButton::LookAtAutoHarvester() {
    if (AutoHarvesterCameraController* cam = AutoHarvesterCameraController::Instance()) cam->Show(kLookSeconds);
}

// ---- follow camera

void AutoHarvesterCameraController::Awake() {
    _vCam = GetComponent<engine::VirtualCamera>();
    // Low resting priority, raised to 20 by Show and put back by Release.
    if (engine::VirtualCamera* v = _vCam.Get()) v->priority = 1;
}

void AutoHarvesterCameraController::SetFollowTarget(engine::Transform* target) {
    if (engine::VirtualCamera* v = _vCam.Get()) {
        v->SetFollow(target);
        v->SetLookAt(target);
    }
}

void AutoHarvesterCameraController::Show(float seconds) {
    engine::VirtualCamera* v = _vCam.Get();
    // Without a follow target there is nothing to look at, as is the case until the harvester is
    // unlocked.
    if (!v || !v->follow) return;
    v->priority = 20;
    // A repeated press restarts the full time instead of letting the earlier Release cut it short.
    CancelInvoke("Release");
    Invoke("Release", seconds);
}

void AutoHarvesterCameraController::Release() {
    if (engine::VirtualCamera* v = _vCam.Get()) v->priority = 1;
}

// ---- creator

const char* AutoHarvesterCreator::TemplatePath() {
    return ABParameters::PERMANENT_AUTO_HARVESTER_ON ? kPermanentPath : kRentedPath;
}

void AutoHarvesterCreator::Init() {
    if (placed_) return;
    // Set before spawning, so later calls do nothing whether or not the template could be placed.
    placed_ = true;
    engine::Transform* at = transform();
    // The vehicle takes the creator's position and rotation and becomes its child.
    if (!engine::Pool::Spawn(TemplatePath(), at->position(), at->rotation(), at))
        engine::Log::Error("AutoHarvesterCreator: the template '{}' couldn't be placed", TemplatePath());
}
