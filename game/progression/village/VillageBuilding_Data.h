#pragma once
// The village: its houses' visibility and upgrade level, and the manager's list of houses.
#include <string>
#include <vector>

#include "game/foundation/SavedProperty.h"

// Id: the village manager's id + "_VillageBuilding_" + the building's target stats id.
class VillageBuilding_Data : public PropertyRecord {
    TY_RECORD_KIND(VillageBuilding_Data)
public:
    explicit VillageBuilding_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, IsVisible, "_IsVisible", false)
    TY_PROPERTY(int, UpgradeLevel, "_UpgradeLevel", 0)
};

class VillageManager_Data : public PropertyRecord {
    TY_RECORD_KIND(VillageManager_Data)
public:
    explicit VillageManager_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_READONLY_PROPERTY(std::vector<std::string>, VillageBuildings, "_VillageBuildings", {})

    // Appends unless already there.
    void AddBuilding(const std::string& id);
    // Removes it when there.
    void RemoveBuilding(const std::string& id);
};

// No component makes this kind; it is kept so that the set of kinds stays complete.
class SpecialBuildingManager_Data : public PropertyRecord {
    TY_RECORD_KIND(SpecialBuildingManager_Data)
public:
    explicit SpecialBuildingManager_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(std::string, CurrentSpecialBuildingId, "_current_build", std::string())
    TY_PROPERTY(int, UnlockIndex, "_unlock_Index", 0)
    TY_READONLY_PROPERTY(std::vector<std::string>, BuildSpecialBuildingIds, "_build_buildings", {})

    void AddBuilding(const std::string& id);
};
