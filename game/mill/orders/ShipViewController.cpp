/*
 * Drives the ship button of the HUD: whether it is visible, which icon, timer or progress bar it
 * carries, and the tutorial step that teaches the player to press it. Shipyard events switch it
 * between voyage and harbour looks, while order counters decide between the progress beat and the
 * "all loaded" notification. Awake subscribes to the events and Start then sets the look for the
 * state the game was left in. During the tutorial the player is held still, and a press on the
 * button releases them through SetTutorialPanel(false).
 */
#include "game/mill/orders/ShipViewController.h"

#include "game/foundation/AddressableManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/HUD.h"
#include "game/mill/orders/DeliveryReady.h"
#include "game/mill/orders/OrderManager.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(ShipViewController);

namespace {
constexpr const char* kPerformOrderAddition = "PerformOrderAddition";
constexpr const char* kOpenShipUIForOrder = "OpenShipUIForOrder";
constexpr const char* kHoldPlayer = "HoldPlayer";
}  // namespace

void ShipViewController::Describe(engine::TypeBuilder<ShipViewController>& t) {
    t.Field("_shipButton", &ShipViewController::_shipButton)
        .Field("_shipButtonImage", &ShipViewController::_shipButtonImage)
        .Field("_shipReturnedIcon", &ShipViewController::_shipReturnedIcon)
        .Field("_defaultShipIcon", &ShipViewController::_defaultShipIcon)
        .Field("_shipButtonTimerContainer", &ShipViewController::_shipButtonTimerContainer)
        .Field("notification", &ShipViewController::notification)
        .Field("_shipButtonTimerText", &ShipViewController::_shipButtonTimerText)
        .Field("_notificationTransform", &ShipViewController::_notificationTransform)
        .Field("_progressBarTransform", &ShipViewController::_progressBarTransform)
        .Field("shipView", &ShipViewController::shipView)
        .Field("shipTutorialView", &ShipViewController::shipTutorialView)
        .Field("_notificationFirstAnimationDelay", &ShipViewController::_notificationFirstAnimationDelay)
        .Field("_notificationRepeatingAnimationDelay", &ShipViewController::_notificationRepeatingAnimationDelay)
        .Field("_progressBar", &ShipViewController::_progressBar)
        .Field("_progressFillImage", &ShipViewController::_progressFillImage)
        .Field("tutorialText", &ShipViewController::tutorialText)
        .Field("tutorialPanel", &ShipViewController::tutorialPanel)
        .Field("hand", &ShipViewController::hand)
        .Field("_requiredLevel", &ShipViewController::_requiredLevel);
    t.Method("NotificationHeartBeat", &ShipViewController::NotificationHeartBeat);
    t.Method("ProgressBarHeartBeat", &ShipViewController::ProgressBarHeartBeat);
}

// Without player stats the level counts as 1, so a button with a higher required level stays
// hidden.
int ShipViewController::PlayerLevel() const { return PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1; }

void ShipViewController::Awake() {
    if (engine::Button* b = _shipButton.Get()) b->onClick.Subscribe(this, [this] { HandleShipButtonClick(); });
    GameplayLinks& links = GameplayLinks::Get();
    links.OnVehicleChanged.Subscribe(this, &ShipViewController::VehicleChangeEvent);
    links.OnTutorialStepStarted.Subscribe(this, &ShipViewController::OnTutorialEvent);
    links.OnTutorialStepCompleted.Subscribe(this, &ShipViewController::OnTutorialCompleted);
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskChanged.Subscribe(this, &ShipViewController::HandleTaskChanged);
    // The HUD it sits in; a second HUD being checked beside the map's must not be looked up.
    HUD* hud = GetComponentInParent<HUD>(true);
    if (!hud) hud = HUD::Instance();
    if (hud) hud->OnStarted.Subscribe(this, [this] { HandleOnStarted(); });
    // The shipyard may only exist once the delivery is done, so the subscription waits for it. The
    // voyage look is set again at that point, because the call in Start returns without effect if
    // there was no yard yet.
    if (AddressableManager::Instance())
        orders::WhenDeliveryDone(this, [this] {
            SubscribeShipyard();
            ShowVoyageState();
        });
    else
        SubscribeShipyard();
    // The button starts at zero size, and ShowShipButton is what grows it to full size.
    if (engine::Button* b = _shipButton.Get()) b->transform()->SetLocalScale(engine::Vector3(0, 0, 0));
    if (engine::GameObject* n = notification.Get()) n->SetActive(false);
    SetShipButtonProgress();
}

void ShipViewController::SubscribeShipyard() {
    shipyardSubscribed_ = true;
    ShipyardManager* yard = ShipyardManager::Instance();
    if (!yard) return;
    yard->OnShipArrived.Subscribe(this, [this] { HandleShipArrived(); });
    yard->OnShipDeparted.Subscribe(this, [this] { HandleShipDeparted(); });
}

void ShipViewController::Start() {
    if (PlayerLevel() >= RequiredLevel()) ShowShipButton(false);
    ShowVoyageState();
    // An unclaimed reward means the ship came back without the player collecting, perhaps in an
    // earlier run, so no arrival event can be relied on and the returned look is set directly. It
    // comes after ShowVoyageState, since the arrival look must have the last word on the timer.
    if (OrderUIController* screen = OrderUIController::Instance(); screen && !screen->RewardClaimed())
        HandleShipArrived();
}

void ShipViewController::ShowVoyageState() {
    ShipyardManager* yard = ShipyardManager::Instance();
    if (!yard) return;
    // The timer and the progress bar take turns: the timer while the ship is away, the bar while
    // it is in the harbour.
    const bool away = !yard->ShipInHarbour();
    if (engine::GameObject* timer = _shipButtonTimerContainer.Get()) timer->SetActive(away);
    if (engine::GameObject* bar = _progressBar.Get()) bar->SetActive(!away);
}

float ShipViewController::Progress() const {
    // With no resources ordered the bar is empty, which also avoids a division by zero. 3 of 12
    // loaded gives 0.25; without the casts the integer division would give 0.
    if (_orderResourceCount <= 0) return 0.0f;
    return static_cast<float>(_addedOrderResourceCount) / static_cast<float>(_orderResourceCount);
}

void ShipViewController::SetShipButtonProgress() {
    if (engine::Image* fill = _progressFillImage.Get()) fill->SetFillAmount(Progress());
}

void ShipViewController::ClearOrders() {
    // With zero orders SetOrderText takes the progress branch, so this also takes down a
    // notification left from the previous orders.
    _orderCount = _completedOrders = _orderResourceCount = _addedOrderResourceCount = 0;
    SetOrderText();
}

void ShipViewController::SetOrderText() {
    // Both beats are stopped first, because this runs again whenever the orders change and at most
    // one of them should be repeating.
    CancelInvoke(std::string_view(kNotificationHeartBeat));
    CancelInvoke(std::string_view(kProgressBarHeartBeat));
    ShipyardManager* yard = ShipyardManager::Instance();
    const bool inHarbour = yard && yard->ShipInHarbour();
    // The test for more than zero orders is needed because 0 of 0 would otherwise count as
    // complete. 3 of 3 completed shows the notification in the harbour, but the progress beat
    // while the ship is away.
    if (_orderCount == _completedOrders && _orderCount > 0 && inHarbour) {
        InvokeRepeating(std::string_view(kNotificationHeartBeat), _notificationFirstAnimationDelay,
                        _notificationRepeatingAnimationDelay);
        if (engine::GameObject* n = notification.Get()) n->SetActive(true);
    } else {
        InvokeRepeating(std::string_view(kProgressBarHeartBeat), _notificationFirstAnimationDelay,
                        _notificationRepeatingAnimationDelay);
        if (engine::GameObject* n = notification.Get()) n->SetActive(false);
    }
}

void ShipViewController::HeartBeat(engine::Transform* t) {
    if (!t) return;
    // A beat may be cut off halfway, so the scale is put back to 1 before the next one; otherwise
    // the element could stay enlarged. One beat is two pulses of 0.2 seconds with a 0.2 second
    // gap, 0.6 seconds in all.
    engine::Tween::Kill(t);
    t->SetLocalScale(engine::Vector3(1, 1, 1));
    engine::Tween::Sequence()
        .Append(engine::Tween::Scale(t, 1.2f, 0.1f))
        .Append(engine::Tween::Scale(t, 1.0f, 0.1f))
        .AppendInterval(0.2f)
        .Append(engine::Tween::Scale(t, 1.2f, 0.1f))
        .Append(engine::Tween::Scale(t, 1.0f, 0.1f))
        .SetLink(t);
}

void ShipViewController::NotificationHeartBeat() { HeartBeat(_notificationTransform.Get()); }
void ShipViewController::ProgressBarHeartBeat() { HeartBeat(_progressBarTransform.Get()); }

void ShipViewController::HideNotification() {
    // Only the notification's beat stops here; the progress beat is left to SetOrderText.
    CancelInvoke(std::string_view(kNotificationHeartBeat));
    if (engine::GameObject* n = notification.Get()) n->SetActive(false);
}

void ShipViewController::SetShipButtonIconToDefault() {
    // The flag is cleared with the icon, so the next click does not repeat the reset until another
    // arrival sets it.
    returnedIcon_ = false;
    if (engine::Image* icon = _shipButtonImage.Get()) icon->color = _defaultShipIcon;
    if (engine::GameObject* bar = _progressBar.Get()) bar->SetActive(true);
}

void ShipViewController::ShowShipButton(bool forceShow) {
    // The level limit holds even for a forced show; forceShow only skips the check that the
    // tutorial step is completed.
    if (PlayerLevel() < RequiredLevel()) return;
    if (!forceShow && !GameplayLinks::Get().TutorialCompleted(kOpenShipUI)) return;
    engine::Button* button = _shipButton.Get();
    if (!button) return;
    button->gameObject()->SetActive(true);
    if (engine::Transform* t = shipTutorialView.Get()) t->gameObject()->SetActive(true);
    if (engine::Transform* t = shipView.Get()) t->gameObject()->SetActive(true);
    // A hide may still be running, and two tweens must not pull at the same scale.
    engine::Tween::Kill(button->transform());
    engine::Tween::Scale(button->transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
}

void ShipViewController::HideShipButton() {
    if (!gameObject()->activeInHierarchy()) return;
    engine::Button* button = _shipButton.Get();
    if (!button) return;
    engine::Tween::Kill(button->transform());
    // The callback runs when the shrink ends, by which time this controller may be destroyed, so
    // it goes through a checked reference. Switching the objects off has to wait until then, or
    // the shrink would not be seen.
    engine::Ref<ShipViewController> self(this);
    engine::Tween::Scale(button->transform(), 0.0f, 0.2f).OnComplete([self] {
        ShipViewController* v = self.Get();
        if (!v) return;
        if (engine::Button* b = v->_shipButton.Get()) b->gameObject()->SetActive(false);
        if (engine::Transform* t = v->shipTutorialView.Get()) t->gameObject()->SetActive(false);
        if (engine::Transform* t = v->shipView.Get()) t->gameObject()->SetActive(false);
    });
}

void ShipViewController::VehicleChangeEvent(VehicleKind pawn, float) {
    // Harvesting hides the button and loading brings it back under the usual checks; other vehicle
    // kinds leave it as it is.
    if (pawn == VehicleKind::Harvester)
        HideShipButton();
    else if (pawn == VehicleKind::Loader)
        ShowShipButton(false);
}

void ShipViewController::HandleShipDeparted() {
    if (engine::GameObject* timer = _shipButtonTimerContainer.Get()) timer->SetActive(true);
    if (engine::GameObject* bar = _progressBar.Get()) bar->SetActive(false);
}

void ShipViewController::HandleShipArrived() {
    // The flag makes the next click restore the default icon. The progress bar that a departure
    // switched off is not turned on here; it comes back with that click, in
    // SetShipButtonIconToDefault.
    returnedIcon_ = true;
    if (engine::Image* icon = _shipButtonImage.Get()) icon->color = _shipReturnedIcon;
    if (engine::GameObject* timer = _shipButtonTimerContainer.Get()) timer->SetActive(false);
}

void ShipViewController::HandleShipButtonClick() {
    // The panel is also closed directly below, so the player is released even when this click does
    // not complete a step, as with the reminder from HandleOnStarted.
    GameplayLinks::Get().CompleteTutorial(kOpenShipUI);
    SetTutorialPanel(false);
    if (returnedIcon_) SetShipButtonIconToDefault();
    // The send button is brought up to date before the screen that the click opens is shown.
    if (OrderManager* orders = OrderManager::Instance()) orders->SetSendButtonInteractability();
    if (OrderUIController* screen = OrderUIController::Instance()) screen->Show();
}

void ShipViewController::SetTutorialPanel(bool value) {
    if (engine::GameObject* p = tutorialPanel.Get()) p->SetActive(value);
    if (engine::GameObject* h = hand.Get()) h->SetActive(value);
    engine::Button* button = _shipButton.Get();
    // During the lesson the button hangs under the tutorial view, afterwards under the normal ship
    // view. The local position is saved and set again, so it keeps its offset within whichever
    // parent it gets.
    engine::Transform* parent = value ? shipTutorialView.Get() : shipView.Get();
    if (button && parent) {
        engine::Transform* t = button->transform();
        const engine::Vector3 local = t->localPosition();
        t->SetParent(parent, false);
        t->SetLocalPosition(local);
    }
    // Closing the panel lets the player move again. Opening it does not stop them; callers that
    // need this use HoldPlayer as well.
    if (!value)
        if (PlayerController* player = PlayerController::Instance()) player->Move(true);
}

void ShipViewController::HoldPlayer() {
    Invoke(
        kHoldPlayer,
        [] {
            if (PlayerController* player = PlayerController::Instance()) {
                // The joystick is cleared before movement is switched off, so a direction still
                // being pressed is not left behind as input.
                if (player->joystick) player->joystick->ClearInput();
                player->Move(false);
            }
        },
        0.2f);
}

void ShipViewController::HandleTaskChanged(TaskSystem::LevelTaskStatEvent* task) {
    if (!task || !task->Stat || task->Stat->Type != TaskType::MAKE_SHIP_DELIVERY) return;
    GameplayLinks& links = GameplayLinks::Get();
    // The player is held only if the step is still to be done. After completion no lesson would
    // open the panel whose closing releases them.
    if (!links.TutorialCompleted(kOpenShipUI)) HoldPlayer();
    links.StartTutorial(kOpenShipUI);
}

void ShipViewController::OnTutorialEvent(const TutorialStepView& step) {
    if (step.Action != kOpenShipUI) return;
    // The show is forced because the step now starting is not completed yet, and an ordinary show
    // would be refused for that reason.
    ShowShipButton(true);
    if (engine::Text* t = tutorialText.Get()) t->SetText("Track your orders from here");
    if (OrderManager* orders = OrderManager::Instance()) orders->AssignOrders();
    SetTutorialPanel(true);
}

void ShipViewController::OnTutorialCompleted(const TutorialStepView& step) {
    if (step.Action == kOpenShipUI) SetTutorialPanel(false);
}

void ShipViewController::HandleOnStarted() {
    GameplayLinks& links = GameplayLinks::Get();
    const bool opened = links.TutorialCompleted(kOpenShipUI);
    const bool added = links.TutorialCompleted(kPerformOrderAddition);
    // Only while the loading lesson runs: the screen's first opening can be refused that step
    // (the HUD had not finished its start), and a hold for a step that never starts would never end.
    const bool adding = links.TutorialActive(kPerformOrderAddition);
    const OrderUIController* screen = OrderUIController::Instance();
    const bool sendable = screen && screen->ShipSendable();
    // Two interrupted lessons are picked up after a restart. In the first, the screen was opened
    // once but the loading step is still active. In the second, loading is done, the step for
    // opening the screen to send is not, and the ship can be sent. In both, the player is held and
    // pointed to the button again, and pressing it releases them.
    if ((opened && !added && adding) || (added && !links.TutorialCompleted(kOpenShipUIForOrder) && sendable)) {
        HoldPlayer();
        SetTutorialPanel(true);
    }
}
