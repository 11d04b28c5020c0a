#pragma once
// The forest manager's power-up drop timing and the fertilised forest (-1: none).
#include "game/foundation/SavedProperty.h"

class ForestManager_Data : public PropertyRecord {
    TY_RECORD_KIND(ForestManager_Data)
public:
    explicit ForestManager_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(float, Counter, "_ForestCounter", 0.0f)
    TY_PROPERTY(int, FertilisedForestIndex, "_FertilisedForestIndex", -1)
};
