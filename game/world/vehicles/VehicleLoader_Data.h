#pragma once
// What the loader carries besides wood: a spare blade or a battery (the owner keeps it to one).
#include "game/foundation/SavedProperty.h"

class VehicleLoader_Data : public PropertyRecord {
    TY_RECORD_KIND(VehicleLoader_Data)
public:
    explicit VehicleLoader_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, TakeBlade, "_TakeBlade", false)
    TY_PROPERTY(bool, TakeBattery, "_TakeBattery", false)
};
