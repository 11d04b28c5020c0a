#pragma once
// The voyage countdown with the speed-up offer: a rewarded video cuts the rest of the voyage to
// a third (never below the return animation), once per voyage.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ads/AdManager.h"
#include "game/foundation/Singleton.h"

class ShipPopupController : public Singleton<ShipPopupController> {
public:
    static constexpr const char* kMinusOneSecond = "MinusOneSecond";

    engine::Ref<engine::Text> _timerText;
    engine::Ref<engine::Button> _speedUpButton;

    static void Describe(engine::TypeBuilder<ShipPopupController>& t) {
        t.Field("_timerText", &ShipPopupController::_timerText)
            .Field("_speedUpButton", &ShipPopupController::_speedUpButton);
        t.Method("MinusOneSecond", &ShipPopupController::MinusOneSecond);
    }

    void Awake() override;

    bool IsTimeReductionAdButtonInteractable() const;
    float RemainingSeconds() const { return _remainingSeconds; }

    void SetRemainingSeconds(float seconds, bool isAdWatched);
    void StartCountDown();
    void MinusOneSecond();
    void HandleSpeedUpButtonClick();
    void HandleRewarded(AdType type, const Monetization::AdValues& values);

    // "mm:ss"; a countdown below zero reads "00:00".
    static std::string FormatCountdown(float seconds);
    // The countdown after a speed-up of `remaining` seconds, with animation length `A`.
    static float SpedUp(float remaining, float A) { return std::max(A, remaining / 3.0f); }

private:
    void WriteText();
    void SetSpeedUpOffered(bool offered);

    float _remainingSeconds = 0;
};
