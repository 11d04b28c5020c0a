#pragma once
// A map of the map screen. Id: "Map_" + the map index.
#include "game/foundation/SavedProperty.h"

class Map_Data : public PropertyRecord {
    TY_RECORD_KIND(Map_Data)
public:
    explicit Map_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, IsOpen, "_IsOpen", false)
    TY_PROPERTY(bool, IsUnlock, "_IsUnlock", false)
};
