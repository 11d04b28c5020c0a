#pragma once
// A tree area and its tree slots.
#include <vector>

#include "engine/core/Math.h"
#include "game/foundation/SavedProperty.h"

// Id: forest id + "_" + the area's index.
class TreeArea_Data : public PropertyRecord {
    TY_RECORD_KIND(TreeArea_Data)
public:
    explicit TreeArea_Data(std::string id) : PropertyRecord(std::move(id)) {}

    // One flag per tree slot, true where the slot carries a gear.
    TY_PROPERTY(std::vector<bool>, GearIndex, "_GearIndex", {})
};

// Id: "SpawnPoint_" + area id + "_" + slot index (special slots: + "_Special").
class SpawnPoint_Data : public PropertyRecord {
    TY_RECORD_KIND(SpawnPoint_Data)
public:
    explicit SpawnPoint_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, Completed, "_Completed", false)
    TY_PROPERTY(bool, LogCompleted, "_LogCompleted", false)
    TY_PROPERTY(bool, GearCollected, "_GearCollected", false)
    TY_PROPERTY(engine::Vector3, CutDirection, "_CutDirection", engine::Vector3(0.0f))
};
