/*
 * Adds and removes piece tiers in a machine's two saved lists, saving after each edit.
 */
#include "game/mill/machines/Machine_Data.h"

#include <algorithm>

TY_SAVE_RECORD(Machine_Data);

namespace {
// Erases one match only: taking A from {A, B, A} leaves {B, A}. A missing tier changes nothing.
void RemoveFirst(std::vector<ResourceTier>& list, ResourceTier tier) {
    if (auto it = std::find(list.begin(), list.end(), tier); it != list.end()) list.erase(it);
}
}  // namespace

void Machine_Data::AddRecipe(ResourceTier tier) {
    Recipes_.Edit().push_back(tier);
    Recipes_.Save();
}

void Machine_Data::AddResource(ResourceTier tier) {
    Resources_.Edit().push_back(tier);
    Resources_.Save();
}

void Machine_Data::RemoveRecipe(ResourceTier tier) {
    RemoveFirst(Recipes_.Edit(), tier);
    Recipes_.Save();
}

void Machine_Data::RemoveResource(ResourceTier tier) {
    RemoveFirst(Resources_.Edit(), tier);
    Resources_.Save();
}
