#pragma once
// The money tokens lying on a money point.
#include "game/foundation/SavedProperty.h"

class MoneyPoint_Data : public PropertyRecord {
    TY_RECORD_KIND(MoneyPoint_Data)
public:
    explicit MoneyPoint_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, ItemCount, "_ItemCount", 0, ValueRule::AtLeastZero)
};
