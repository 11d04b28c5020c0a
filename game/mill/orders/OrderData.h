#pragma once
// Ship orders: one row per order slot of the orders screen, and one per destination.
#include <string>

#include "engine/core/FieldCodecs.h"

struct OrderPanelData {
    int id = 0;             // names the panel's save record; identifies the panel in ad requests
    int requiredLevel = 0;  // player level from which the slot exists
    int unlockPrice = 0;

    static void Describe(engine::TypeBuilder<OrderPanelData>& t) {
        t.Field("id", &OrderPanelData::id)
            .Field("requiredLevel", &OrderPanelData::requiredLevel)
            .Field("unlockPrice", &OrderPanelData::unlockPrice);
    }
};

// Orders draw a destination by row number and look it up by id, so ids run 0 .. n-1.
struct DeliveryDetailsData {
    int id = 0;
    std::string destinationName;
    float deliveryTime = 0;         // seconds added to the voyage per order going there
    std::string destinationRender;  // sprite path

    static void Describe(engine::TypeBuilder<DeliveryDetailsData>& t) {
        t.Field("id", &DeliveryDetailsData::id)
            .Field("destinationName", &DeliveryDetailsData::destinationName)
            .Field("deliveryTime", &DeliveryDetailsData::deliveryTime)
            .Field("destinationRender", &DeliveryDetailsData::destinationRender);
    }
};
