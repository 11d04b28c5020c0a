#pragma once
// A forklift battery. Id: the forklift's id + "Energy".
#include "game/foundation/SavedProperty.h"

class ForkliftEnergy_Data : public PropertyRecord {
    TY_RECORD_KIND(ForkliftEnergy_Data)
public:
    explicit ForkliftEnergy_Data(std::string id) : PropertyRecord(std::move(id)) {}

    // The energy used so far, not the energy left.
    TY_PROPERTY(float, EnergyAmount, "_CurrentEnergy", 0.0f)
};
