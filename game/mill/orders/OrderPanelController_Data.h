#pragma once
// An order panel: its current order, how much of it is loaded, and its view. Every key of this
// kind is "OrderPanelController-" + Id + suffix. Id: panel id, "_", OrderPanelData id, "_", map.
#include <optional>

#include "game/foundation/SavedProperty.h"
#include "game/mill/orders/OrderItem.h"

class OrderPanelController_Data : public PropertyRecord {
    TY_RECORD_KIND(OrderPanelController_Data)
public:
    static constexpr const char* kKeyPrefix = "OrderPanelController-";
    explicit OrderPanelController_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, LoadedResourceAmount, "_loaded_resource_amount", 0, ValueRule::AtLeastZero)

    // None: no order. Setting an order writes its six keys; clearing writes the cleared state
    // (amount 0), so a cleared order stays cleared after a restart.
    const std::optional<::OrderItem>& OrderItem() const { return order_; }
    void SetOrderItem(const std::optional<::OrderItem>& order);

    TY_PROPERTY(OrderPanelState, State, "_state", OrderPanelState::DayView)
    TY_PROPERTY(bool, IsCompleted, "_is_completed", false)
    TY_PROPERTY(bool, AdWatched, "_ad_watched", false)

    // Also reads the order from its six keys: an amount above 0 makes it the order (and saves
    // it again), otherwise there is none.
    void Load(SaveSettings s) override;

protected:
    std::string FieldKey(const std::string& suffix) const override { return kKeyPrefix + Id + suffix; }

private:
    void SaveOrder(const ::OrderItem& order);

    std::optional<::OrderItem> order_;
};
