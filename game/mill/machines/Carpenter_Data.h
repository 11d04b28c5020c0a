#pragma once
// The carpenter and its furniture orders. Their public fields travel in "Datas" with the record,
// but no code writes their keys, so every load sets them back to the defaults.
#include "game/foundation/DataStruct.h"
#include "game/mill/machines/FurnitureOrderState.h"

class Carpenter_Data : public DataStruct {
public:
    static constexpr const char* kId = "Carpenter";
    explicit Carpenter_Data(std::string id) : DataStruct(std::move(id)) {}
    std::string Kind() const override { return "Carpenter_Data"; }

    int PlankAmount = 0;
    int LogAmount = 0;
    int DebarkedLogAmount = 0;
    int CantAmount = 0;
    int ShipmentCount = 0;

    void Load(SaveSettings s) override;
    void WriteExtra(nlohmann::json& j) const override;
    void ReadExtra(const nlohmann::json& j) override;
};

// Id: "Furniture_Order_" + the order panel's OrderPanelData id.
class FurnitureOrder_Data : public DataStruct {
public:
    explicit FurnitureOrder_Data(std::string id) : DataStruct(std::move(id)) {}
    std::string Kind() const override { return "FurnitureOrder_Data"; }

    FurnitureOrderState State = FurnitureOrderState::IDLE;
    int SpawnedObjectCount = 0;

    void Load(SaveSettings s) override;
    void WriteExtra(nlohmann::json& j) const override;
    void ReadExtra(const nlohmann::json& j) override;
};
