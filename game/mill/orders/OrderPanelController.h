#pragma once
// One order slot of the orders screen: its order, how much of it is loaded and whether it is
// complete, kept in the panel's own record. The screen's views read it; the order rules and the
// ship's cargo write it.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "game/mill/orders/OrderData.h"
#include "game/mill/orders/OrderItem.h"
#include "game/mill/orders/OrderPanelController_Data.h"

class OrderPanelController : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/UI/NewOrderSystem/NewOrderPanelController";

    static void Describe(engine::TypeBuilder<OrderPanelController>&) {}

    const OrderPanelData& PanelData() const { return _panelData; }
    ::ResourceType ResourceType() const { return GetOrderItemType(); }
    bool IsUnlocked() const { return _isUnlocked; }
    bool HasOrder() const { return _data && _data->OrderItem().has_value(); }
    bool HasActiveOrder() const { return _isUnlocked && HasOrder(); }
    bool IsCompleted() const { return HasOrder() && _data->IsCompleted(); }
    int LoadedResourceAmount() const { return _data ? _data->LoadedResourceAmount() : 0; }
    int OrderItemAmount() const { return HasOrder() ? _data->OrderItem()->amount : 0; }
    ::ResourceType GetOrderItemType() const { return HasOrder() ? _data->OrderItem()->resourceType : ResourceType::LOG; }
    int GetNeededResourceAmount() const { return OrderItemAmount() - LoadedResourceAmount(); }
    const std::optional<OrderItem>& Order() const;
    OrderPanelController_Data* Data() const { return _data.get(); }

    // Binds a new panel to a slot; `id` is the order manager's panel id.
    void SetPanelData(const OrderPanelData& panelData, const std::string& id);
    // `loadedOrder`: restored from the record rather than new.
    void SetOrderItem(const OrderItem& order, bool loadedOrder);
    void IncreaseLoadedResourceAmount();
    void ClearOrder();

    static std::string RecordId(const std::string& panelId, int slotId, int mapIndex);

private:
    void SetStateView();
    void UpdateProgress(bool restored);
    // The ship's cargo and the HUD ship button count the order once it is complete.
    void CountCompleted();

    OrderPanelData _panelData;
    std::shared_ptr<OrderPanelController_Data> _data;
    bool _isUnlocked = false;
};
