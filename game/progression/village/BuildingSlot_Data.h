#pragma once
// A building plot and the house on it.
#include <string>

#include "game/foundation/SavedProperty.h"

// Id: the slot's editor id.
class BuildingSlot_Data : public PropertyRecord {
    TY_RECORD_KIND(BuildingSlot_Data)
public:
    explicit BuildingSlot_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, NotEmpty, "_NotEmpty", false)
    TY_PROPERTY(bool, IsCompleted, "_Completed", false)
    // Empty while no house was ever placed; read only when the key exists.
    TY_PROPERTY(std::string, BuildingId, "_BuildingId", std::string(), LoadRule::KeepIfAbsent)
};

// Id: the slot's id + "_Building_" + the house's BuildingStats id.
class Building_Data : public PropertyRecord {
    TY_RECORD_KIND(Building_Data)
public:
    explicit Building_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, ItemAmount, "_ItemAmount", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(bool, IsCompleted, "_Completed", false)
};
