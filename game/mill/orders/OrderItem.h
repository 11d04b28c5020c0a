#pragma once
// One ship order of an order panel, and the views the panel shows.
#include <string>

#include "game/world/items/ResourceStats.h"

enum class OrderPanelState : int { DayView = 0, UnockView = 1, ProgressView = 2, CompletedView = 3 };

struct OrderItem {
    ResourceType resourceType = ResourceType::LOG;
    std::string resourceName;
    int amount = 0;
    int reward = 0;
    int gearReward = 0;
    int countryId = 0;  // the destination (GameConfig::GetCountryData)

    bool operator==(const OrderItem&) const = default;
};
