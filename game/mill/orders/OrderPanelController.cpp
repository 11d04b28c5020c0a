#include "game/mill/orders/OrderPanelController.h"

#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/mill/orders/ShipStackController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/world/forest/ForestManager.h"

TY_REGISTER(OrderPanelController);

const std::optional<OrderItem>& OrderPanelController::Order() const {
    static const std::optional<OrderItem> none;
    return _data ? _data->OrderItem() : none;
}

std::string OrderPanelController::RecordId(const std::string& panelId, int slotId, int mapIndex) {
    return panelId + "_" + std::to_string(slotId) + "_" + std::to_string(mapIndex);
}

void OrderPanelController::SetPanelData(const OrderPanelData& panelData, const std::string& id) {
    _panelData = panelData;
    const std::string recordId = RecordId(id, panelData.id, ForestManager::MapIndex());
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<OrderPanelController_Data>(recordId);
    if (!_data) _data = std::make_shared<OrderPanelController_Data>(recordId);
    const bool restored = _data->OrderItem().has_value();
    if (restored)
        SetOrderItem(*_data->OrderItem(), true);
    else
        _data->SetState(OrderPanelState::ProgressView);
    SetStateView();
    UpdateProgress(restored);
}

void OrderPanelController::SetOrderItem(const OrderItem& order, bool loadedOrder) {
    if (!_data) return;
    _data->SetOrderItem(order);
    if (!loadedOrder) _data->SetAdWatched(false);
    _data->SetState(OrderPanelState::ProgressView);
    SetStateView();
    if (ShipStackController* cargo = ShipStackController::Instance())
        cargo->ShowSlotIndicator(order.resourceType, _panelData.id, LoadedResourceAmount(), order.amount, IsCompleted());
    if (OrderUIController* screen = OrderUIController::Instance()) {
        screen->UpdateTotalReward(order.reward, order.gearReward);
        const auto country = RecordConfig().GetCountryData(order.countryId);
        if (!country)
            engine::Log::Warning("OrderPanelController '{}': no destination with id {}; no delivery time added",
                                 _data->Id, order.countryId);
        screen->UpdateTotalDeliveryTime(country ? country->deliveryTime : 0.0f);
    }
    if (ShipViewController* view = ShipViewController::Instance()) {
        view->_orderCount += 1;
        view->SetOrderText();
        view->_orderResourceCount += order.amount;
        view->SetShipButtonProgress();
    }
    if (OrderUIController* screen = OrderUIController::Instance()) screen->OnOrderDataAvailable.Raise(this);
}

void OrderPanelController::SetStateView() {
    if (!_data) return;
    switch (_data->State()) {
        case OrderPanelState::DayView:
        case OrderPanelState::UnockView:
            _isUnlocked = false;
            break;
        case OrderPanelState::ProgressView:
        case OrderPanelState::CompletedView:
            _isUnlocked = true;
            break;
    }
}

void OrderPanelController::UpdateProgress(bool restored) {
    if (!HasOrder()) return;
    const int amount = OrderItemAmount();
    const double ratio = amount > 0 ? static_cast<double>(LoadedResourceAmount()) / amount : 1.0;
    _data->SetIsCompleted(ratio >= 1.0);
    if (!_data->IsCompleted()) return;
    if (restored) {
        // Restored complete: counted at once, without a celebration.
        if (ShipViewController* view = ShipViewController::Instance()) {
            view->_completedOrders += 1;
            view->SetOrderText();
            view->_addedOrderResourceCount += amount;
            view->SetShipButtonProgress();
        }
        if (OrderUIController* screen = OrderUIController::Instance()) screen->IncreaseCompletedOrderCounter();
        return;
    }
    _data->SetState(OrderPanelState::CompletedView);
    SetStateView();
    CountCompleted();
}

void OrderPanelController::CountCompleted() {
    if (ShipViewController* view = ShipViewController::Instance()) {
        view->_completedOrders += 1;
        view->SetOrderText();
    }
    if (OrderUIController* screen = OrderUIController::Instance()) screen->IncreaseCompletedOrderCounter();
}

void OrderPanelController::IncreaseLoadedResourceAmount() {
    if (!_data) return;
    _data->SetLoadedResourceAmount(_data->LoadedResourceAmount() + 1);
    if (IsCompleted()) return;
    if (ShipViewController* view = ShipViewController::Instance()) {
        view->_addedOrderResourceCount += 1;
        view->SetShipButtonProgress();
    }
    UpdateProgress(false);
}

void OrderPanelController::ClearOrder() {
    if (!_data) return;
    _data->SetOrderItem(std::nullopt);
    _data->SetLoadedResourceAmount(0);
    _data->SetIsCompleted(false);
}
