/*
 * Declares the state behind the driving overlay: references to its widgets, the harvester it
 * reports on, and shared handles to the three timed powers. Public handlers take pawn, upgrade,
 * tutorial, advert, power and repair events, and private helpers cover the bars, pulses, pop
 * animations and the extend offer. Control also runs the other way: the dock asks this overlay
 * whether the overheat lesson is up and, while it is, does not take the player out when the
 * harvester reports itself used up.
 */
#pragma once
// The overlay over the cockpit while the harvester is driven: the back button, the heat bar and
// its percentage, the broken-blade bar with a warning and a hand towards the repair, one
// running-down badge per harvester power and the first-overheat lesson (a tenth of the speed
// for three real seconds, then the blade breaks).
#include <memory>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdManager.h"
#include "game/foundation/Singleton.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/PowerEvent.h"
#include "game/world/vehicles/VehiclePawn.h"

namespace VehicleEngine {
class VehicleHarvester;
}

// Reached through Instance(), which can be null, so callers test it first, as the dock does in its
// UsedEvent.
class HarvesterUI : public Singleton<HarvesterUI> {
public:
    static constexpr const char* kExtendTimerTag = "PowerUpExtendTimer";
    static constexpr const char* kTaskLine = "Cut Trees";
    static constexpr const char* kFirstRepairPref = "FirstRepair";
    static constexpr int kTutorialCuts = 12;
    // Applies together with kLessonSeconds, which is real time: 3 real seconds at a scale of 0.1
    // are only 0.3 seconds of game time. A clock fed with scaled time would need 30 real seconds
    // to count the same 3, so the two must not be mixed.
    static constexpr float kLessonTimeScale = 0.1f;
    static constexpr float kLessonSeconds = 3.0f;

    engine::Ref<engine::Transform> backButton;
    engine::Ref<engine::Transform> colldownView;
    engine::Ref<engine::Transform> noCooldownView, megabladeView, boomerangView;
    engine::Ref<engine::Transform> brokenView;
    engine::Ref<engine::GameObject> engineerCooldown, originalCooldown;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Image> noCooldownFill, megaBladeFill, boomerangFill;
    engine::Ref<engine::Image> engineerFill;
    engine::Ref<engine::Image> brokenFill;
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> amountTextEngineer;
    engine::Ref<engine::Canvas> pointerUI;
    // Slot of the extend offer's widget; empty until the world offers bring it, and then the
    // 5-s offer does nothing.
    engine::Ref<engine::Transform> adPowerUpExtendUI;
    // The ordinary driving view and the lesson view are separate roots; tutorialPanels holds the
    // single panels as plain objects.
    engine::Ref<engine::Transform> inGameView, tutorialView;
    std::vector<engine::Ref<engine::GameObject>> tutorialPanels;
    engine::Ref<engine::GameObject> warningPanel;
    engine::Ref<engine::GameObject> hand;
    engine::Ref<engine::Canvas> canvas;
    // Not listed in Describe, like canvas, the power rows and the two flags: these are filled in
    // at run time and do not come from the described fields.
    engine::Ref<VehicleEngine::VehicleHarvester> harvester;
    // The configuration's own rows (never copies), so TimeRemaining stays live.
    std::shared_ptr<VehicleEngine::PowerEvent> noCooldownPower, megaBladePower, boomerangPower;
    bool isFull = false;
    // Read from outside through ShowTutorialPanel(). While it is true,
    // VehicleChangerPoint::UsedEvent returns early, so a flag left set would keep an overheated
    // harvester from sending the player out.
    bool showTutorialPanel = false;

    // Ties each string to a member. The strings are keys, odd spellings such as "colldownView"
    // included, so renaming a member here does not require changing its key, while changing a key
    // breaks data that uses it. Back is registered as a method so that it can be found by name as
    // well.
    static void Describe(engine::TypeBuilder<HarvesterUI>& t) {
        t.Field("backButton", &HarvesterUI::backButton)
            .Field("colldownView", &HarvesterUI::colldownView)
            .Field("noCooldownView", &HarvesterUI::noCooldownView)
            .Field("megabladeView", &HarvesterUI::megabladeView)
            .Field("boomerangView", &HarvesterUI::boomerangView)
            .Field("brokenView", &HarvesterUI::brokenView)
            .Field("engineerCooldown", &HarvesterUI::engineerCooldown)
            .Field("originalCooldown", &HarvesterUI::originalCooldown)
            .Field("fill", &HarvesterUI::fill)
            .Field("noCooldownFill", &HarvesterUI::noCooldownFill)
            .Field("megaBladeFill", &HarvesterUI::megaBladeFill)
            .Field("boomerangFill", &HarvesterUI::boomerangFill)
            .Field("engineerFill", &HarvesterUI::engineerFill)
            .Field("brokenFill", &HarvesterUI::brokenFill)
            .Field("amountText", &HarvesterUI::amountText)
            .Field("descriptionText", &HarvesterUI::descriptionText)
            .Field("amountTextEngineer", &HarvesterUI::amountTextEngineer)
            .Field("pointerUI", &HarvesterUI::pointerUI)
            .Field("adPowerUpExtendUI", &HarvesterUI::adPowerUpExtendUI)
            .Field("inGameView", &HarvesterUI::inGameView)
            .Field("tutorialView", &HarvesterUI::tutorialView)
            .Field("tutorialPanels", &HarvesterUI::tutorialPanels)
            .Field("warningPanel", &HarvesterUI::warningPanel)
            .Field("hand", &HarvesterUI::hand)
            .Method("Back", &HarvesterUI::Back);
    }

    // A query and not a command, despite the verb; ShowTemperatureTutorialPanel and
    // CancelTutorialPanel are the calls that act on the lesson.
    bool ShowTutorialPanel() const { return showTutorialPanel; }

    void Back();
    void SetValue(float value, float maxValue);
    void Show();
    void Hide(float delay);
    // The row comes as a shared pointer, so whoever holds on to it during the offer keeps it alive
    // and sees the same live TimeRemaining as the configuration.
    void ShowPowerUpExtendButton(float timeToDisable, std::shared_ptr<VehicleEngine::PowerEvent> powerEvent);
    void ShowTemperatureTutorialPanel();
    void CancelTutorialPanel();

    // Handlers.
    void VehicleChanged(VehiclePawn* pawn, float delay);
    void VehicleUpgradeEvent(bool upgraded);
    void TutorialEvent(TutorialManager::TutorialStep& step);
    void PowerUpExtendeRewarded(AdType type, const Monetization::AdValues& values);
    void PowerUpEvent(VehicleEngine::PowerEvent& event, bool isExtended, bool isPermanent);
    // The flag is true for a blade that broke and false for one that was mended, the same sense in
    // which VehicleBlade::RepairEvent takes it.
    void RepairEvent(bool broken);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool Broken() const;
    bool AnyPower() const;
    bool HandShown() const;
    void StartPulse();
    void StopPulse(engine::Image* image);
    void ShowBars(bool broken);
    void PopIn(engine::Transform* view, float duration);
    void PopOut(engine::Transform* view);
    void StartRunDown(engine::Image* image, float seconds);
    void DismissExtendOffer();
    // 1 is normal speed, the value outside the lesson; kLessonTimeScale is the slowed one.
    float lessonTimeScale_ = 1;
    float lessonClock_ = 0;
};
