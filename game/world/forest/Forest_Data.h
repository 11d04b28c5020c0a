#pragma once
// One forest: trees cut in it and the seed tier chosen for it.
#include "game/foundation/SavedProperty.h"
#include "game/world/items/ResourceStats.h"

class Forest_Data : public PropertyRecord {
    TY_RECORD_KIND(Forest_Data)
public:
    explicit Forest_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, NumberOfCuts, "_NumberOfCuts", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(bool, TierSelected, "_TierSelected", false)
    TY_PROPERTY(ResourceTier, Tier, "_Tier", ResourceTier::COMMON)
};
