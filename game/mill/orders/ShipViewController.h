#pragma once
// The HUD ship button: opens the orders screen, fills with the loading progress of the current
// orders, pulses the bar while orders are open and a badge when all are loaded, shows the
// voyage countdown while the ship is away and the returned icon until its rewards are claimed.
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/GameplayLinks.h"

namespace TaskSystem {
struct LevelTaskStatEvent;
}

class ShipViewController : public Singleton<ShipViewController> {
public:
    static constexpr const char* kNotificationHeartBeat = "NotificationHeartBeat";
    static constexpr const char* kProgressBarHeartBeat = "ProgressBarHeartBeat";
    static constexpr const char* kOpenShipUI = "OpenShipUI";

    engine::Ref<engine::Button> _shipButton;
    engine::Ref<engine::Image> _shipButtonImage;
    // The icons, drawn as tints of the button's icon.
    engine::Color _shipReturnedIcon{1.0f, 0.76f, 0.2f, 1};
    engine::Color _defaultShipIcon{1, 1, 1, 1};
    engine::Ref<engine::GameObject> _shipButtonTimerContainer;
    engine::Ref<engine::GameObject> notification;
    engine::Ref<engine::Text> _shipButtonTimerText;
    engine::Ref<engine::Transform> _notificationTransform;
    engine::Ref<engine::Transform> _progressBarTransform;
    engine::Ref<engine::Transform> shipView;
    engine::Ref<engine::Transform> shipTutorialView;
    float _notificationFirstAnimationDelay = 1.0f;
    float _notificationRepeatingAnimationDelay = 2.0f;
    engine::Ref<engine::GameObject> _progressBar;
    engine::Ref<engine::Image> _progressFillImage;
    engine::Ref<engine::Text> tutorialText;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::GameObject> hand;
    // The level from which the button shows (the visibility gate's level).
    int _requiredLevel = 2;

    int _orderCount = 0;
    int _completedOrders = 0;
    int _orderResourceCount = 0;
    int _addedOrderResourceCount = 0;

    static void Describe(engine::TypeBuilder<ShipViewController>& t);

    void Awake() override;
    void Start() override;

    int RequiredLevel() const { return _requiredLevel; }
    bool ShowsReturnedIcon() const { return returnedIcon_; }
    bool NotificationPulsing() const { return IsInvoking(std::string_view(kNotificationHeartBeat)); }
    bool ProgressBarPulsing() const { return IsInvoking(std::string_view(kProgressBarHeartBeat)); }
    // The fill of the bar: 0 while nothing is ordered.
    float Progress() const;

    void SetOrderText();
    void SetShipButtonProgress();
    void ClearOrders();
    void HideNotification();
    void SetShipButtonIconToDefault();
    void ShowShipButton(bool forceShow);
    void HideShipButton();
    engine::GameObject* GetShipButtonHand() const { return hand.Get(); }

    void VehicleChangeEvent(VehicleKind pawn, float delay);
    void OnTutorialEvent(const TutorialStepView& step);
    void OnTutorialCompleted(const TutorialStepView& step);
    void HandleTaskChanged(TaskSystem::LevelTaskStatEvent* task);
    void HandleOnStarted();
    void HandleShipArrived();
    void HandleShipDeparted();
    void HandleShipButtonClick();
    void NotificationHeartBeat();
    void ProgressBarHeartBeat();

private:
    void SubscribeShipyard();
    void ShowVoyageState();
    void SetTutorialPanel(bool value);
    void HoldPlayer();
    static void HeartBeat(engine::Transform* t);
    int PlayerLevel() const;

    bool returnedIcon_ = false;
    bool shipyardSubscribed_ = false;
};
