/*
 * Declares the screen component that DayManager shows and hides. Scene references arrive through
 * Describe, while the canvas and its group are taken from the component's own object in Awake.
 */
#pragma once
// The day-completed screen: the day's reward with a plain claim and a rewarded claim.
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace DaySystem {

class DayCompletedUI : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> background;
    engine::Ref<engine::Transform> panel;
    engine::Ref<engine::Transform> claimButton;
    engine::Ref<engine::Transform> claimButton2x;
    // This and spawnPoint are not used by the class itself; they are handed out through Target()
    // and SpawnPoint().
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> spawnPoint;
    engine::Ref<engine::ParticleSystem> vfx;
    engine::Ref<engine::Text> rewardText;

    static void Describe(engine::TypeBuilder<DayCompletedUI>& t) {
        t.Field("background", &DayCompletedUI::background);
        t.Field("panel", &DayCompletedUI::panel);
        t.Field("claimButton", &DayCompletedUI::claimButton);
        t.Field("claimButton2x", &DayCompletedUI::claimButton2x);
        t.Field("target", &DayCompletedUI::target);
        t.Field("spawnPoint", &DayCompletedUI::spawnPoint);
        t.Field("vfx", &DayCompletedUI::vfx);
        t.Field("rewardText", &DayCompletedUI::rewardText);
        // The registered names differ from the C++ ones: "Claim" runs ClaimPlain, not Claim(bool).
        // Keep the strings when renaming the methods, since they are what callers by name look up.
        t.Method("Claim", &DayCompletedUI::ClaimPlain);
        t.Method("Claim2x", &DayCompletedUI::ClaimRewarded);
        t.Method("Hide", &DayCompletedUI::Hide);
    }

    engine::Transform* Target() const { return target.Get(); }
    engine::Transform* SpawnPoint() const { return spawnPoint.Get(); }

    void Awake() override;

    // Takes the day and the money per day, not the total; the product is formed inside.
    void Show(int day, int money);
    void Hide();
    void Claim(bool reward);
    // The two buttons.
    void ClaimPlain() { Claim(false); }
    void ClaimRewarded() { Claim(true); }

    bool IsShown() const { return shown_; }

private:
    // Both stay null if the object lacks the component, and Show and Hide then skip the steps that
    // need it.
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    // True from Show until Hide is called, not until the fade ends.
    bool shown_ = false;
};

}  // namespace DaySystem
