#pragma once
// The carpenter and its furniture orders. Their public fields travel in "Datas" with the record;
// a load reads them from their keys, which only the carpenter's setters write (the furniture
// order's keys nothing writes).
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

    // Each writes its key at once, so wood given to the carpenter survives the next load.
    void SetPlankAmount(int v) { Write(Key("_PlankAmount"), PlankAmount = v); }
    void SetLogAmount(int v) { Write(Key("_LogAmount"), LogAmount = v); }
    void SetDebarkedLogAmount(int v) { Write(Key("_DebarkedLogAmount"), DebarkedLogAmount = v); }
    void SetCantAmount(int v) { Write(Key("_CantAmount"), CantAmount = v); }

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
