#include "game/mill/orders/OrderUIController.h"

#include "engine/core/Pool.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/Vibration.h"
#include "game/mill/orders/DeliveryReady.h"
#include "game/mill/orders/OrderManager.h"
#include "game/mill/orders/OrderPanelController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/mill/orders/WarehouseController.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(OrderUIController);

OrderUIController_Data& OrderUIController::Record() const {
    LoadRecord();
    return *_data;
}

void OrderUIController::LoadRecord() const {
    if (_data) return;
    const std::string id = "OrderUIController_" + std::to_string(ForestManager::MapIndex());
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<OrderUIController_Data>(id);
    if (!_data) _data = std::make_shared<OrderUIController_Data>(id);
}

void OrderUIController::Awake() {
    LoadRecord();
    if (engine::Button* send = _shipButton.Get()) send->onClick.Subscribe(this, [this] { HandleShipButtonClick(); });
    if (engine::Button* back = _backButton.Get()) back->onClick.Subscribe(this, [this] { Hide(); });
    _totalMoneyReward = _data->MoneyReward();
    _totalGearReward = _data->GearReward();
    if (PlayerStats* stats = PlayerStats::Instance())
        stats->OnLevelUpdated.Subscribe(this, [this] { HandleLevelUpdated(); });
    if (!AddressableManager::Instance()) SubscribeShipyard();
    if (engine::CanvasGroup* screen = _screen.Get()) {
        screen->SetAlpha(0);
        screen->interactable = false;
        screen->blocksRaycasts = false;
    }
}

void OrderUIController::Start() {
    // After the order manager's first pass (it starts first), so the panels stand.
    const bool delivered = AddressableManager::Instance() != nullptr;
    orders::WhenDeliveryDone(this, [this, delivered] {
        if (delivered) SubscribeShipyard();
        SetUpShipView();
    });
}

void OrderUIController::SubscribeShipyard() {
    ShipyardManager* yard = ShipyardManager::Instance();
    if (!yard) return;
    yard->OnShipDeparted.Subscribe(this, [this] { HandleShipDeparted(); });
    yard->OnShipArrived.Subscribe(this, [this] { HandleShipArrived(); });
}

void OrderUIController::SetUpShipView() {
    initialized = true;
    HandleLevelUpdated();
    ShipyardManager* yard = ShipyardManager::Instance();
    if (!yard || yard->ShipInHarbour()) {
        HandleShipArrived();
        _shipDeparted = false;
    } else {
        HandleShipDeparted();
        _shipDeparted = true;
    }
    OnOrderRewardSet.Raise(_data->MoneyReward(), _data->GearReward());
}

void OrderUIController::HandleLevelUpdated() {
    const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
    int n = 0;
    if (OrderManager* orders = OrderManager::Instance())
        for (const auto& row : orders->PanelDatas())
            if (row.requiredLevel <= level) ++n;
    _targetOrderPanelNumber = n;
}

void OrderUIController::ReleasePanels() {
    for (const auto& ref : _orderPanels)
        if (OrderPanelController* p = ref.Get()) engine::Pool::Despawn(p->gameObject());
    _orderPanels.clear();
}

void OrderUIController::Init() {
    if (_targetOrderPanelNumber == 0) HandleLevelUpdated();
    if (static_cast<int>(_orderPanels.size()) >= _targetOrderPanelNumber) return;
    OrderManager* orders = OrderManager::Instance();
    if (!orders) return;
    ReleasePanels();
    const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
    engine::Transform* parent = _orderContainer ? _orderContainer.Get() : transform();
    for (const OrderPanelData& row : orders->PanelDatas()) {
        if (row.requiredLevel > level) continue;
        engine::GameObject* go = engine::Pool::Spawn(OrderPanelController::kTemplate, parent->position(),
                                                     engine::math::Identity(), parent);
        OrderPanelController* panel = go ? go->GetComponent<OrderPanelController>() : nullptr;
        if (!panel) {
            engine::Log::Error("OrderUIController: could not spawn the order panel '{}'", OrderPanelController::kTemplate);
            return;
        }
        _orderPanels.emplace_back(panel);
        panel->SetPanelData(row, orders->PanelId());
    }
}

void OrderUIController::SetSendButtonInteractability(bool on) {
    _sendButtonInteractable = on;
    if (engine::Button* send = _shipButton.Get()) send->interactable = on;
}

void OrderUIController::UpdateTotalReward(int moneyAmount, int gearAmount) {
    _totalMoneyReward += moneyAmount;
    _totalGearReward += gearAmount;
    if (engine::Text* t = _totalMoneyRewardText.Get()) t->SetText("$" + std::to_string(_totalMoneyReward));
    if (engine::Text* t = _totalGearRewardText.Get()) t->SetText(std::to_string(_totalGearReward));
}

void OrderUIController::UpdateTotalDeliveryTime(float deliveryTime) {
    _totalDeliveryTime += deliveryTime;
    if (engine::Text* t = _totalDeliveryTimeText.Get())
        t->SetText("Delivery Time: " + OrderManager::FormatDeliveryTime(_totalDeliveryTime));
}

void OrderUIController::ClearTotalReward() {
    _totalMoneyReward = 0;
    _totalGearReward = 0;
    _data->SetGearReward(0);
    _data->SetMoneyReward(0);
}

void OrderUIController::ClearDeliveryTime() { _totalDeliveryTime = RecordConfig().ShipMovementAnimationDuration; }

void OrderUIController::IncreaseCompletedOrderCounter() {
    ++_completedOrderCounter;
    if (OrderManager* orders = OrderManager::Instance()) orders->SetSendButtonInteractability();
}

void OrderUIController::HandleShipDeparted() {
    OnOrderRewardSet.Raise(_totalMoneyReward, _totalGearReward);
    _data->SetDeliveryTime(_totalDeliveryTime);
    _data->SetMoneyReward(_totalMoneyReward);
    _data->SetGearReward(_totalGearReward);
    _shipDeparted = true;
    if (engine::GameObject* timer = _timerView.Get()) timer->SetActive(true);
}

void OrderUIController::HandleShipArrived() {
    _data->SetDeliveryTime(0);
    _completedOrderCounter = 0;
    SetSendButtonInteractability(false);
    if (engine::GameObject* timer = _timerView.Get()) timer->SetActive(false);
    if (_shipDeparted) {
        _data->SetBonusRewardClaimed(false);
        _shipDeparted = false;
    }
}

void OrderUIController::SetShipdeparted() {
    LoadRecord();
    OnOrderRewardSet.Raise(_data->MoneyReward(), _data->GearReward());
    _shipDeparted = true;
}

void OrderUIController::SetRewardClaimed(bool value) {
    _data->SetBonusRewardClaimed(value);
    if (!value) return;
    _data->SetDeliveryTime(0);
    if (OrderManager* orders = OrderManager::Instance()) orders->AssignOrders();
    const std::vector<int> types = _data->RewardTypes();
    const std::vector<int> amounts = _data->RewardAmounts();
    if (WarehouseController* warehouse = WarehouseController::Instance())
        for (size_t i = 0; i < types.size() && i < amounts.size(); ++i) {
            // Bonus kinds LOG 7 .. PLANK 10 pay their wood; any other kind pays logs.
            const int kind = types[i];
            const ResourceType wood = kind >= 7 && kind <= 10 ? static_cast<ResourceType>(kind - 7) : ResourceType::LOG;
            warehouse->AddResource(wood, amounts[i], false);
        }
    if (ShipViewController* view = ShipViewController::Instance()) view->SetShipButtonIconToDefault();
    _data->ClearRewards();
}

void OrderUIController::HandleShipButtonClick() {
    if (ShipViewController* view = ShipViewController::Instance()) view->HideNotification();
    if (OrderManager* orders = OrderManager::Instance()) orders->SendShip();
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
}

void OrderUIController::Show() {
    if (_showing) return;
    _showing = true;
    if (PlayerController* player = PlayerController::Instance()) player->Move(false);
    if (engine::CanvasGroup* screen = _screen.Get()) {
        screen->SetAlpha(1);
        screen->interactable = true;
        screen->blocksRaycasts = true;
    }
}

void OrderUIController::Hide() {
    if (!_showing) return;
    _showing = false;
    if (PlayerController* player = PlayerController::Instance()) player->Move(true);
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
    if (engine::CanvasGroup* screen = _screen.Get()) {
        screen->SetAlpha(0);
        screen->interactable = false;
        screen->blocksRaycasts = false;
    }
}
