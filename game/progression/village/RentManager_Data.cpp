/*
 * Edits the saved rent and income lists, one element per map. Each per-map change asks MapSlot for
 * the element, writes it and then saves that list; a null answer means nothing is written or
 * saved. Load brings older, shorter lists up to the map count.
 */
#include "game/progression/village/RentManager_Data.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/foundation/GameConfig.h"

TY_SAVE_RECORD(RentManager_Data);

int RentManager_Data::MapCount() const {
    // Zero is a valid explicit count; only a negative one falls through to the configuration.
    return mapCount_ >= 0 ? mapCount_ : static_cast<int>(RecordConfig().MapStats.size());
}

std::vector<int> RentManager_Data::MapZeros() const {
    return std::vector<int>(static_cast<std::size_t>(MapCount()), 0);
}

int* RentManager_Data::MapSlot(SavedProperty<std::vector<int>>& list, int mapIndex, bool pad,
                               const char* operation) {
    std::vector<int>& v = list.Edit();
    if (mapIndex < 1) {
        engine::Log::Warning("RentManager_Data '{}': {} for map {} ignored: maps count from 1", Id, operation,
                             mapIndex);
        return nullptr;
    }
    const auto needed = static_cast<std::size_t>(mapIndex);
    if (v.size() < needed) {
        if (!pad) {
            engine::Log::Warning("RentManager_Data '{}': {} for map {} ignored: the list has {} maps", Id,
                                 operation, mapIndex, v.size());
            return nullptr;
        }
        v.resize(needed, 0);
    }
    // Points into the vector, so use it before anything resizes the list. With padding, map 4 on a
    // two-element list grows it to four and yields element 3.
    return &v[needed - 1];
}

void RentManager_Data::AddBuilding(const std::string& id) {
    Buildings_.Edit().push_back(id);
    Buildings_.Save();
}

void RentManager_Data::RemoveBuilding(const std::string& id) {
    auto& v = Buildings_.Edit();
    if (auto it = std::find(v.begin(), v.end(), id); it != v.end()) v.erase(it);
    Buildings_.Save();
}

void RentManager_Data::AddMapRent(int mapIndex, int rent, bool isSpecial) {
    auto& list = isSpecial ? SpecialRents_ : Rents_;
    if (int* slot = MapSlot(list, mapIndex, true, "AddMapRent")) {
        *slot += rent;
        list.Save();
    }
}

void RentManager_Data::RemoveMapRent(int mapIndex, bool isSpecial) {
    auto& list = isSpecial ? SpecialRents_ : Rents_;
    if (int* slot = MapSlot(list, mapIndex, false, "RemoveMapRent")) {
        *slot = 0;
        list.Save();
    }
}

void RentManager_Data::AddMapIncome(int mapIndex, int income, bool isUpdate, bool isSpecial) {
    auto& list = isSpecial ? SpecialIncomes_ : Incomes_;
    // Only additions may pad. On a stored 20, an income of 5 gives 25 when adding and 5 when
    // updating.
    if (int* slot = MapSlot(list, mapIndex, !isUpdate, isUpdate ? "AddMapIncome (update)" : "AddMapIncome")) {
        *slot = isUpdate ? income : *slot + income;
        list.Save();
    }
}

void RentManager_Data::Load(SaveSettings s) {
    // The base load comes first because it may replace the lists measured below.
    PropertyRecord::Load(std::move(s));
    const auto maps = static_cast<std::size_t>(MapCount());
    // Lists only grow here: entries past the current map count are kept.
    for (auto* list : {&Rents_, &Incomes_, &SpecialRents_, &SpecialIncomes_})
        if (list->Get().size() < maps) list->Edit().resize(maps, 0);
}
