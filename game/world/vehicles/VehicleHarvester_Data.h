#pragma once
// The harvester's blade: uses, heat and whether it waits for a repair.
#include "game/foundation/SavedProperty.h"

class VehicleHarvester_Data : public PropertyRecord {
    TY_RECORD_KIND(VehicleHarvester_Data)
public:
    explicit VehicleHarvester_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, UseCount, "_UseCount", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(float, Cooldown, "_Cooldown", 0.0f)
    TY_PROPERTY(bool, BeRepaired, "_BeRepaired", false)
};
