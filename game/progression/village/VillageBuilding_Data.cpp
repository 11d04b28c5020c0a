/*
 * Registers the three village record kinds and changes their saved id lists: each method edits the
 * list in place through Edit() and then calls Save().
 */
#include "game/progression/village/VillageBuilding_Data.h"

#include <algorithm>

TY_SAVE_RECORD(VillageBuilding_Data);
TY_SAVE_RECORD(VillageManager_Data);
TY_SAVE_RECORD(SpecialBuildingManager_Data);

void VillageManager_Data::AddBuilding(const std::string& id) {
    auto& v = VillageBuildings_.Edit();
    if (std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
    VillageBuildings_.Save();
}

void VillageManager_Data::RemoveBuilding(const std::string& id) {
    auto& v = VillageBuildings_.Edit();
    if (auto it = std::find(v.begin(), v.end(), id); it != v.end()) v.erase(it);
    VillageBuildings_.Save();
}

void SpecialBuildingManager_Data::AddBuilding(const std::string& id) {
    // There is no lookup first, so adding one id twice lists it twice.
    BuildSpecialBuildingIds_.Edit().push_back(id);
    BuildSpecialBuildingIds_.Save();
}
