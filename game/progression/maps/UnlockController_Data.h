#pragma once
// An unlock spot: the money paid into it so far, and whether it has opened.
// Id: "UnlockController_" + the spot's editor id.
#include "game/foundation/SavedProperty.h"

class UnlockController_Data : public PropertyRecord {
    TY_RECORD_KIND(UnlockController_Data)
public:
    explicit UnlockController_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, PriceAmount, "_UnlockObject_Price", 0)
    TY_PROPERTY(bool, Unlocked, "_UnlockObject_Unlocked", false)
};
