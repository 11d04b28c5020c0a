/*
 * Counts the voyage down once a second and shows the same text in the popup and on the ship
 * button. SetRemainingSeconds stops the old count and sets the new time, and StartCountDown must
 * follow to make it run. A click on the speed-up button only asks for a video; the cut is made in
 * HandleRewarded when the reward event arrives.
 */
#include "game/mill/orders/ShipPopupController.h"

#include <fmt/format.h>

#include <cmath>

#include "game/mill/orders/ShipMovementController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/mill/orders/ShipyardManager.h"

TY_REGISTER(ShipPopupController);

void ShipPopupController::Awake() {
    if (engine::Button* b = _speedUpButton.Get()) b->onClick.Subscribe(this, [this] { HandleSpeedUpButtonClick(); });
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.Subscribe(this, &ShipPopupController::HandleRewarded);
}

bool ShipPopupController::IsTimeReductionAdButtonInteractable() const {
    const engine::Button* b = _speedUpButton.Get();
    return b && b->interactable;
}

std::string ShipPopupController::FormatCountdown(float seconds) {
    // Infinite or not-a-number input must become 0 before the casts below, which are undefined for
    // such values.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const long long m = static_cast<long long>(std::floor(seconds / 60.0f));
    // 125.7 seconds gives 2 whole minutes and floor(5.7) = 5, so "02:05". Minutes are not capped:
    // 6000 seconds reads "100:00".
    const long long s = static_cast<long long>(std::floor(seconds - static_cast<float>(m) * 60.0f));
    return (m <= 0 ? std::string("00") : fmt::format("{:02}", m)) + ":" + fmt::format("{:02}", s);
}

void ShipPopupController::WriteText() {
    const std::string text = FormatCountdown(_remainingSeconds);
    if (engine::Text* t = _timerText.Get()) t->SetText(text);
    if (ShipViewController* view = ShipViewController::Instance())
        if (engine::Text* t = view->_shipButtonTimerText.Get()) t->SetText(text);
}

void ShipPopupController::SetSpeedUpOffered(bool offered) {
    engine::Button* b = _speedUpButton.Get();
    if (!b) return;
    b->interactable = offered;
    b->gameObject()->SetActive(offered);
}

void ShipPopupController::SetRemainingSeconds(float seconds, bool isAdWatched) {
    CancelInvoke(std::string_view(kMinusOneSecond));
    _remainingSeconds = seconds;
    WriteText();
    SetSpeedUpOffered(!isAdWatched);
}

void ShipPopupController::StartCountDown() {
    if (_remainingSeconds > 0) InvokeRepeating(std::string_view(kMinusOneSecond), 1.0f, 1.0f);
}

void ShipPopupController::MinusOneSecond() {
    _remainingSeconds -= 1;
    WriteText();
    // Nothing left to count: the text stays at 00:00.
    if (_remainingSeconds <= 0) CancelInvoke(std::string_view(kMinusOneSecond));
}

void ShipPopupController::HandleSpeedUpButtonClick() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::SHIP_TIME_REDUCTION_AD);
}

void ShipPopupController::HandleRewarded(AdType type, const Monetization::AdValues&) {
    if (type != AdType::SHIP_TIME_REDUCTION_AD) return;
    ShipyardManager* yard = ShipyardManager::Instance();
    ShipMovementController* ship = yard ? yard->Ship() : nullptr;
    // The video can end after the ship has docked, and then there is no voyage left to shorten.
    if (!ship || ship->IsInHarbour()) {
        engine::Log::Warning("ShipPopupController: a speed-up reward with the ship in harbour; ignored");
        return;
    }
    const float A = ShipMovementController::AnimationDuration();
    const float R = _remainingSeconds;
    const float sped = SpedUp(R, A);
    SetSpeedUpOffered(false);
    // SpedUp does not go below A, so with A = 10 and R = 8 it gives 10, which would lengthen the
    // voyage.
    if (sped >= R) {
        // The return is already under way: there is nothing left to cut.
        engine::Log::Warning("ShipPopupController: speed-up with {} s left of a {} s return; the voyage stays", R, A);
        return;
    }
    // With R = 300 and A = 10 the countdown becomes 100. The ship is told to start back in 90
    // seconds, leaving 10 for the animation, and 200 is passed as the reduction.
    _remainingSeconds = sped;
    // The saved reduction is what really came off, so a restart resumes the timeline shown.
    ship->SetShipReturnTime(sped - A, R - sped);
}
