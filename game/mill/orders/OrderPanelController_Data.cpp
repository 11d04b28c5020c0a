/*
 * Keeps an order panel's current order in memory and mirrors it, field by field, into save keys so
 * that it outlives a restart. Setting an order changes the copy in memory first and then writes
 * the keys; loading reads the keys into a local order and accepts it only after checking its
 * amount and type.
 */
#include "game/mill/orders/OrderPanelController_Data.h"

#include "engine/core/Log.h"

TY_SAVE_RECORD(OrderPanelController_Data);

void OrderPanelController_Data::SetOrderItem(const std::optional<::OrderItem>& order) {
    order_ = order;
    // With no order a default OrderItem is written, so the fields of the last order are
    // overwritten.
    SaveOrder(order_.value_or(::OrderItem{}));
}

void OrderPanelController_Data::SaveOrder(const ::OrderItem& order) {
    if (!settings) return;
    settings->Save(FieldKey("_order_resource_type"), static_cast<int>(order.resourceType));
    settings->Save(FieldKey("_order_resource_name"), order.resourceName);
    settings->Save(FieldKey("_order_amount"), order.amount);
    settings->Save(FieldKey("_order_reward"), order.reward);
    settings->Save(FieldKey("_order_gear_reward"), order.gearReward);
    settings->Save(FieldKey("_order_country_id"), order.countryId);
}

void OrderPanelController_Data::Load(SaveSettings s) {
    PropertyRecord::Load(std::move(s));
    ::OrderItem order;
    const int type = Read<int>(FieldKey("_order_resource_type"), 0);
    order.resourceType = static_cast<ResourceType>(type);
    order.resourceName = Read<std::string>(FieldKey("_order_resource_name"), "");
    order.amount = Read<int>(FieldKey("_order_amount"), 0);
    order.reward = Read<int>(FieldKey("_order_reward"), 0);
    order.gearReward = Read<int>(FieldKey("_order_gear_reward"), 0);
    order.countryId = Read<int>(FieldKey("_order_country_id"), 0);
    // Works on the raw number, before anything relies on the cast value being a real enum member.
    const bool knownType =
        type >= static_cast<int>(ResourceType::LOG) && type <= static_cast<int>(ResourceType::PLANK);
    if (order.amount > 0 && !knownType)
        engine::Log::Warning(
            "OrderPanelController_Data '{}': the saved order has an unknown wood type {}; no order", Id,
            type);
    if (order.amount > 0 && knownType) {
        order_ = order;
        SaveOrder(order);
    } else {
        // Only the copy in memory is dropped; the keys keep what they held.
        order_.reset();
    }
}
