#pragma once
// Replanting: a forest's replanting as a whole, and one plant area of it.
#include "game/foundation/SavedProperty.h"

// Id: "PlantableForest_" + the id of the forest it replants.
class PlantableForest_Data : public PropertyRecord {
    TY_RECORD_KIND(PlantableForest_Data)
public:
    explicit PlantableForest_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, IsCompleted, "_IsCompleted", false)
};

// Id: "PlantArea_" + forest id + "_" + the area's index.
class PlantArea_Data : public PropertyRecord {
    TY_RECORD_KIND(PlantArea_Data)
public:
    explicit PlantArea_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, IsPlanted, "_IsPlanted", false)
};
