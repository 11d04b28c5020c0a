#pragma once
// The orders screen's side of the order rules: the panels built from their records, the totals
// of the current orders (and their saved copies for a voyage under way), the completed-order
// counter, the send button's state, and the screen's view of the ship's departure and arrival.
#include <memory>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/mill/orders/OrderUIController_Data.h"

class OrderPanelController;

class OrderUIController : public Singleton<OrderUIController> {
public:
    engine::Event<OrderPanelController*> OnOrderDataAvailable;
    // The voyage's money and gear totals, for the reward stage.
    engine::Event<int, int> OnOrderRewardSet;

    engine::Ref<engine::Transform> _orderContainer;
    // The screen, hidden until the HUD ship button opens it.
    engine::Ref<engine::CanvasGroup> _screen;
    // Shown while the ship is away (the voyage countdown).
    engine::Ref<engine::GameObject> _timerView;
    engine::Ref<engine::Button> _shipButton;
    engine::Ref<engine::Button> _backButton;
    engine::Ref<engine::Text> _totalMoneyRewardText;
    engine::Ref<engine::Text> _totalGearRewardText;
    engine::Ref<engine::Text> _totalDeliveryTimeText;

    static void Describe(engine::TypeBuilder<OrderUIController>& t) {
        t.Field("_orderContainer", &OrderUIController::_orderContainer)
            .Field("_screen", &OrderUIController::_screen)
            .Field("_timerView", &OrderUIController::_timerView)
            .Field("_shipButton", &OrderUIController::_shipButton)
            .Field("_backButton", &OrderUIController::_backButton)
            .Field("_totalMoneyRewardText", &OrderUIController::_totalMoneyRewardText)
            .Field("_totalGearRewardText", &OrderUIController::_totalGearRewardText)
            .Field("_totalDeliveryTimeText", &OrderUIController::_totalDeliveryTimeText);
        t.Method("Show", &OrderUIController::Show);
        t.Method("Hide", &OrderUIController::Hide);
    }

    void Awake() override;
    void Start() override;

    const std::vector<engine::Ref<OrderPanelController>>& OrderPanels() const { return _orderPanels; }
    float TotalDeliveryTime() const { return _totalDeliveryTime; }
    int TotalMoneyReward() const { return _totalMoneyReward; }
    int TotalGearReward() const { return _totalGearReward; }
    int CompletedOrderCounter() const { return _completedOrderCounter; }
    bool ShipSendable() const { return _completedOrderCounter >= static_cast<int>(_orderPanels.size()); }
    bool RewardClaimed() const { return Record().BonusRewardClaimed(); }
    bool ShipDeparted() const { return _shipDeparted; }
    bool SendButtonInteractable() const { return _sendButtonInteractable; }
    bool IsShowing() const { return _showing; }
    OrderUIController_Data& Record() const;

    void Show();
    void Hide();
    void Init();
    void SetSendButtonInteractability(bool on);
    void UpdateTotalReward(int moneyAmount, int gearAmount);
    void UpdateTotalDeliveryTime(float deliveryTime);
    void ClearTotalReward();
    void ClearDeliveryTime();
    void ClearCompletedOrderCounter() { _completedOrderCounter = 0; }
    void IncreaseCompletedOrderCounter();
    void SetRewardClaimed(bool value);
    // The ship came back while the game was closed.
    void SetShipdeparted();

    void HandleLevelUpdated();
    void HandleShipDeparted();
    void HandleShipArrived();
    void HandleShipButtonClick();

private:
    void LoadRecord() const;
    void SubscribeShipyard();
    void SetUpShipView();
    void ReleasePanels();

    std::vector<engine::Ref<OrderPanelController>> _orderPanels;
    int _totalMoneyReward = 0;
    int _totalGearReward = 0;
    float _totalDeliveryTime = 0;
    int _completedOrderCounter = 0;
    bool initialized = false;
    mutable std::shared_ptr<OrderUIController_Data> _data;
    bool _shipDeparted = false;
    int _targetOrderPanelNumber = 0;
    bool _sendButtonInteractable = false;
    bool _showing = false;
};
