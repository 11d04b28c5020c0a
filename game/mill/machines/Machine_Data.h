#pragma once
// A mill machine's waiting inputs and finished outputs, as the tiers of the pieces.
// Id: "Machine_" + the machine's editor id. Both lists are written at the first load.
#include <vector>

#include "game/foundation/SavedProperty.h"
#include "game/world/items/ResourceStats.h"

class Machine_Data : public PropertyRecord {
    TY_RECORD_KIND(Machine_Data)
public:
    explicit Machine_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(std::vector<ResourceTier>, Recipes, "_Recipes", {}, LoadRule::SaveAlways)
    TY_PROPERTY(std::vector<ResourceTier>, Resources, "_Resources", {}, LoadRule::SaveAlways)

    void AddRecipe(ResourceTier tier);
    void AddResource(ResourceTier tier);
    // Remove the first equal tier, if any; the list is saved either way.
    void RemoveRecipe(ResourceTier tier);
    void RemoveResource(ResourceTier tier);
};
