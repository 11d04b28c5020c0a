#include "game/mill/machines/Carpenter_Data.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

TY_SAVE_RECORD(Carpenter_Data);
TY_SAVE_RECORD(FurnitureOrder_Data);

void Carpenter_Data::Load(SaveSettings s) {
    DataStruct::Load(std::move(s));
    PlankAmount = Read<int>(Key("_PlankAmount"), 0);
    LogAmount = Read<int>(Key("_LogAmount"), 0);
    DebarkedLogAmount = Read<int>(Key("_DebarkedLogAmount"), 0);
    CantAmount = Read<int>(Key("_CantAmount"), 0);
    ShipmentCount = Read<int>(Key("_ShipmentCount"), 0);
}

void Carpenter_Data::WriteExtra(nlohmann::json& j) const {
    j = {{"PlankAmount", PlankAmount},
         {"LogAmount", LogAmount},
         {"DebarkedLogAmount", DebarkedLogAmount},
         {"CantAmount", CantAmount},
         {"ShipmentCount", ShipmentCount}};
}

// A missing field keeps its default; a field of the wrong type rejects the record.
void Carpenter_Data::ReadExtra(const nlohmann::json& j) {
    PlankAmount = j.value("PlankAmount", 0);
    LogAmount = j.value("LogAmount", 0);
    DebarkedLogAmount = j.value("DebarkedLogAmount", 0);
    CantAmount = j.value("CantAmount", 0);
    ShipmentCount = j.value("ShipmentCount", 0);
}

void FurnitureOrder_Data::Load(SaveSettings s) {
    DataStruct::Load(std::move(s));
    State = Read<FurnitureOrderState>(Key("_State"), FurnitureOrderState::IDLE);
    SpawnedObjectCount = Read<int>(Key("_SpawnedObjectCount"), 0);
}

void FurnitureOrder_Data::WriteExtra(nlohmann::json& j) const {
    j = {{"State", static_cast<int>(State)}, {"SpawnedObjectCount", SpawnedObjectCount}};
}

void FurnitureOrder_Data::ReadExtra(const nlohmann::json& j) {
    const int state = j.value("State", 0);
    if (state != static_cast<int>(FurnitureOrderState::IDLE) &&
        state != static_cast<int>(FurnitureOrderState::IN_PROGRESS))
        throw std::invalid_argument("unknown furniture order state " + std::to_string(state));
    State = static_cast<FurnitureOrderState>(state);
    SpawnedObjectCount = j.value("SpawnedObjectCount", 0);
}
