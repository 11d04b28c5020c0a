#pragma once
// The one tree-cut counter that every tree of the scene shares.
#include "game/foundation/SavedProperty.h"

class TreeController_Data : public PropertyRecord {
    TY_RECORD_KIND(TreeController_Data)
public:
    static constexpr const char* kId = "TreeController";
    explicit TreeController_Data(std::string id = kId) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, CutTreeCounter, "_CutTreeCounter", 0, ValueRule::AtLeastZero)
};
