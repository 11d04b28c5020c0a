#pragma once
// Wood kept in a map's warehouse, by type. Id: "Warehouse_" + the map index.
#include "game/foundation/SavedProperty.h"

class Warehouse_Data : public PropertyRecord {
    TY_RECORD_KIND(Warehouse_Data)
public:
    explicit Warehouse_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, LogCount, "_log_count", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, DebarkedLogCount, "_debarked_log_count", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, CantCount, "_cant_count", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, PlankCount, "_plank_count", 0, ValueRule::AtLeastZero)
};
