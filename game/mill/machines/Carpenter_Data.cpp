/*
 * Loads and converts the saved fields of the carpenter and of furniture orders. Each record has
 * two ways in: Load reads single values under underscored keys, while ReadExtra and WriteExtra
 * exchange the same fields as one JSON object. ExtraInt guards the JSON way and throws on a bad
 * value, so callers of ReadExtra must expect an exception.
 */
#include "game/mill/machines/Carpenter_Data.h"

#include <nlohmann/json.hpp>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace {
// A whole number that fits an int, or 0 when absent; anything else rejects the record (a float
// beyond int's range would not convert).
int ExtraInt(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) throw std::invalid_argument("the fields are not an object");
    auto it = j.find(key);
    if (it == j.end()) return 0;
    // The type test comes first, so the conversions see integers only. The unsigned test catches
    // values that wrap: 18446744073709551615 read as a signed 64-bit number is -1, which would
    // pass both range checks.
    if (!it->is_number_integer() || it->get<std::int64_t>() < INT_MIN || it->get<std::int64_t>() > INT_MAX ||
        (it->is_number_unsigned() && it->get<std::uint64_t>() > INT_MAX))
        throw std::invalid_argument(std::string(key) + " is not a whole number within range: " + it->dump());
    return it->get<int>();
}
}  // namespace

TY_SAVE_RECORD(Carpenter_Data);
TY_SAVE_RECORD(FurnitureOrder_Data);

void Carpenter_Data::Load(SaveSettings s) {
    // The base takes the settings first, and they are moved from here on; the reads below must not
    // use s.
    DataStruct::Load(std::move(s));
    PlankAmount = Read<int>(Key("_PlankAmount"), 0);
    LogAmount = Read<int>(Key("_LogAmount"), 0);
    DebarkedLogAmount = Read<int>(Key("_DebarkedLogAmount"), 0);
    CantAmount = Read<int>(Key("_CantAmount"), 0);
    ShipmentCount = Read<int>(Key("_ShipmentCount"), 0);
}

void Carpenter_Data::WriteExtra(nlohmann::json& j) const {
    // These names must match the ones in ReadExtra. A misspelt one would not fail there but read
    // back as 0.
    j = {{"PlankAmount", PlankAmount},
         {"LogAmount", LogAmount},
         {"DebarkedLogAmount", DebarkedLogAmount},
         {"CantAmount", CantAmount},
         {"ShipmentCount", ShipmentCount}};
}

// A missing field keeps its default; a field of the wrong type rejects the record.
void Carpenter_Data::ReadExtra(const nlohmann::json& j) {
    PlankAmount = ExtraInt(j, "PlankAmount");
    LogAmount = ExtraInt(j, "LogAmount");
    DebarkedLogAmount = ExtraInt(j, "DebarkedLogAmount");
    CantAmount = ExtraInt(j, "CantAmount");
    ShipmentCount = ExtraInt(j, "ShipmentCount");
}

void FurnitureOrder_Data::Load(SaveSettings s) {
    DataStruct::Load(std::move(s));
    State = Read<FurnitureOrderState>(Key("_State"), FurnitureOrderState::IDLE);
    SpawnedObjectCount = Read<int>(Key("_SpawnedObjectCount"), 0);
}

void FurnitureOrder_Data::WriteExtra(nlohmann::json& j) const {
    // The state is written as its number, so renumbering the enum would change the meaning of
    // existing saves.
    j = {{"State", static_cast<int>(State)}, {"SpawnedObjectCount", SpawnedObjectCount}};
}

void FurnitureOrder_Data::ReadExtra(const nlohmann::json& j) {
    const int state = ExtraInt(j, "State");
    // Checked before the cast, because a cast from int would accept a number that names no state.
    // An absent State arrives as 0 and goes through the same test.
    if (state != static_cast<int>(FurnitureOrderState::IDLE) &&
        state != static_cast<int>(FurnitureOrderState::IN_PROGRESS))
        throw std::invalid_argument("unknown furniture order state " + std::to_string(state));
    State = static_cast<FurnitureOrderState>(state);
    SpawnedObjectCount = ExtraInt(j, "SpawnedObjectCount");
}
