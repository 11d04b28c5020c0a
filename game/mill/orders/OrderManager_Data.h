/*
 * Holds one saved integer that starts at 0, under an id its owner passes in.
 */
#pragma once
// The number of ships sent.
#include "game/foundation/SavedProperty.h"

class OrderManager_Data : public PropertyRecord {
    TY_RECORD_KIND(OrderManager_Data)
public:
    explicit OrderManager_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, OrderCounter, "_order_count", 0, ValueRule::AtLeastZero)
};
