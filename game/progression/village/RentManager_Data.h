#pragma once
// The office's rent: slots, the rent timer, the rented houses, and per map (index 1 = element 0)
// the rent and the income, normal and special.
//
// Map lists are bounds-checked so that a map's rent never lands in another map's slot: adding
// beyond the end pads the list with zeros up to the map; an update or removal beyond the end,
// and any map index below 1, is ignored with a log line. Loading pads every map list to the
// number of maps.
#include <string>
#include <vector>

#include "game/foundation/SavedProperty.h"

class RentManager_Data : public PropertyRecord {
    TY_RECORD_KIND(RentManager_Data)
public:
    // One map slot per map of the configuration.
    explicit RentManager_Data(std::string id) : RentManager_Data(std::move(id), -1) {}
    // `mapCount` maps instead of the configuration's (a negative count: the configuration's).
    RentManager_Data(std::string id, int mapCount) : PropertyRecord(std::move(id)), mapCount_(mapCount) {}

    int MapCount() const;

private:
    int mapCount_;  // before the properties: the map lists' defaults read it

public:
    TY_PROPERTY(int, Slot, "_Slot", 0)
    TY_PROPERTY(float, Timer, "_Timer", 0.0f)
    TY_READONLY_PROPERTY(std::vector<std::string>, Buildings, "_Buildings", {})
    TY_READONLY_PROPERTY(std::vector<int>, Rents, "_MapRents", MapZeros())
    TY_READONLY_PROPERTY(std::vector<int>, Incomes, "_MapIncomes", MapZeros())
    TY_READONLY_PROPERTY(std::vector<int>, SpecialRents, "_MapSpecialRents", MapZeros())
    TY_READONLY_PROPERTY(std::vector<int>, SpecialIncomes, "_MapSpecialIncomes", MapZeros())

    void AddBuilding(const std::string& id);
    // Removes the first equal id.
    void RemoveBuilding(const std::string& id);
    // Adds `rent` to the map's rent.
    void AddMapRent(int mapIndex, int rent, bool isSpecial);
    // The map's rent becomes 0.
    void RemoveMapRent(int mapIndex, bool isSpecial);
    // The map's income becomes `income` (isUpdate) or grows by it.
    void AddMapIncome(int mapIndex, int income, bool isUpdate, bool isSpecial);

    void Load(SaveSettings s) override;

private:
    std::vector<int> MapZeros() const;
    // The map's element of the list, padded up to the map when `pad`; null (logged) when the
    // index is below 1, or beyond the end without padding.
    int* MapSlot(SavedProperty<std::vector<int>>& list, int mapIndex, bool pad, const char* operation);
};
