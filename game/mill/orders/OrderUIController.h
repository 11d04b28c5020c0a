#pragma once
// The orders screen: the panels built from their records, the totals of the current orders (and
// their saved copies for a voyage under way), the send button, the celebration icons of
// completed orders, the tutorial of the first shipment, the screen's view of the ship's
// departure and arrival, and the voyage's bonus rewards up to their claim.
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/mill/orders/OrderUIController_Data.h"
#include "game/progression/rewards/RewardManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/items/ResourceStats.h"

class OrderBoxController;
class OrderPanelController;
class OrderRewardStageController;
class UIViewer;

class OrderUIController : public Singleton<OrderUIController> {
public:
    using Action = std::function<void()>;
    static constexpr const char* kPerformOrderAddition = "PerformOrderAddition";
    static constexpr const char* kOpenShipUIForOrder = "OpenShipUIForOrder";
    static constexpr const char* kShowShipDepart = "ShowShipDepart";
    static constexpr const char* kShowWarehouse = "ShowWarehouse";
    // Seconds a tutorial camera shot lasts.
    static constexpr float kCameraShotTime = 4.0f;

    engine::Event<OrderPanelController*> OnOrderDataAvailable;
    // Raised by a panel whose order was cleared (the ship took it, or it was dropped).
    engine::Event<OrderPanelController*> OnOrderCleared;
    // The voyage's money and gear totals, for the reward stage.
    engine::Event<int, int> OnOrderRewardSet;

    engine::Ref<engine::Transform> _orderContainer;
    // The screen, hidden until the HUD ship button opens it.
    engine::Ref<engine::CanvasGroup> _screen;
    engine::Ref<engine::CanvasGroup> _orderScrollView;
    engine::Ref<UIViewer> _completedView;
    // Shown while the ship is away (the voyage countdown and the speed-up offer).
    engine::Ref<UIViewer> _timerView;
    engine::Ref<UIViewer> _adView;
    // Shown while the ship is in harbour.
    engine::Ref<UIViewer> _bottomTopView;
    engine::Ref<UIViewer> _bottomBottomView;
    engine::Ref<engine::Button> _shipButton;
    engine::Ref<engine::Text> _totalMoneyRewardText;
    engine::Ref<engine::Text> _totalGearRewardText;
    engine::Ref<engine::GameObject> _gearRewardView;
    engine::Ref<engine::GameObject> _gearPlusView;
    engine::Ref<engine::Text> _totalDeliveryTimeText;
    engine::Ref<engine::Transform> _completedOrderParent;
    engine::Ref<engine::Transform> _completedOrderTarget;
    engine::Ref<engine::Button> _backButton;
    engine::Ref<engine::Transform> _orderBoxContainer;
    engine::Ref<OrderRewardStageController> _orderRewardController;
    engine::Ref<engine::GameObject> _orderRewardView;
    std::vector<RewardSystem::RewardType> _bonusRewardTypePool;
    int _bonusRewardAmount = 3;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::GameObject> hand;
    engine::Ref<engine::Text> _tutorialText;
    engine::Ref<engine::Transform> _shipButtonTutorialParent;
    engine::Ref<engine::Animation> _shipButtonAnimation;
    engine::Ref<engine::Transform> _shipButtonGlimmer;

    static void Describe(engine::TypeBuilder<OrderUIController>& t);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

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
    void GenerateCompletedOrderItem(ResourceType type, engine::Transform* spawnPoint, engine::Transform* orderBox,
                                    Action OnItemArrived, Action OnComplete);
    OrderBoxController* InstantiateOrderBox();
    void SetRewardClaimed(bool value);
    // The ship came back while the game was closed.
    void SetShipdeparted();
    void ShowRewardView();
    // The stage paid the voyage's money or gears: a restart before the claim pays them no more.
    void SetMoneyPaid();
    void SetGearPaid();
    void SetTutorialPanel(bool value);

    // A bonus reward as the stage shows it, and the wood it pays.
    static RewardSystem::RewardEvent BonusRewardEvent(int kind, int pieces);
    static ResourceType BonusWood(int kind);

    void HandleLevelUpdated();
    void HandleShipDeparted();
    void HandleShipArrived();
    void HandleShipButtonClick();
    void HandleLevelTaskCompleted();
    void HandleStepStarted(TutorialManager::TutorialStep& step);
    void HandleTutorialCompleted(TutorialManager::TutorialStep& step);

private:
    void LoadRecord() const;
    void SubscribeShipyard();
    void SetUpShipView();
    void ReleasePanels();
    // The orders of the slot records, cleared without their panels (a claim after a restart).
    void ClearSavedOrders();
    void SetView(const engine::Ref<UIViewer>& view, bool on);
    void SetListVisible(bool on);
    void SetGearViews();
    void CameraShot(const char* camera, TutorialManager::TutorialStep& step);
    void ShowViews(bool on);
    engine::Routine ShowPanels();

    std::vector<engine::Ref<OrderPanelController>> _orderPanels;
    engine::Ref<UIViewer> _viewer;
    int _totalMoneyReward = 0;
    int _totalGearReward = 0;
    float _totalDeliveryTime = 0;
    int _completedOrderCounter = 0;
    engine::Ref<engine::Transform> _defaultShipButtonParent;
    engine::Ref<engine::Transform> _defaultBackButtonParent;
    bool initialized = false;
    mutable std::shared_ptr<OrderUIController_Data> _data;
    bool _shipDeparted = false;
    int _targetOrderPanelNumber = 0;
    bool _sendButtonInteractable = false;
    bool _showing = false;
};
