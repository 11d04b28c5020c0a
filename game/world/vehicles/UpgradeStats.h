#pragma once
// Configuration rows of the upgrade lines. The base row is shared with the machine upgrades;
// a row object is shared by every line built from it (a remote override of its step, or a
// raised maximum level, holds for every reader), so tables keep them behind shared pointers.
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"

namespace VehicleEngine {

// Names are used verbatim in save ids and analytics item ids.
enum class UpgradeType : int {
    BladeDurability = 0,
    VehicleSpeed = 1,
    BladePower = 2,
    BladeRepair = 3,
    Capacity = 4,
    ForkliftSpeed = 5,
    ForkliftEnergy = 6,
    ForkliftCapacity = 7,
    AutoHarvesterSpeed = 8,
    DebarkerMachine = 9,
    CantingMachine = 10,
    ResawMachine = 11,
    CarpenterMachine = 12,
    AutoHarvesterCapacity = 13,
};

struct BaseVisualUpgradeData {
    int Level = 0;  // the line level at which the entry applies

    static void Describe(engine::TypeBuilder<BaseVisualUpgradeData>& t) {
        t.Field("Level", &BaseVisualUpgradeData::Level);
    }
};

}  // namespace VehicleEngine

TY_ENUM(VehicleEngine::UpgradeType, {VehicleEngine::UpgradeType::BladeDurability, "BladeDurability"},
        {VehicleEngine::UpgradeType::VehicleSpeed, "VehicleSpeed"},
        {VehicleEngine::UpgradeType::BladePower, "BladePower"},
        {VehicleEngine::UpgradeType::BladeRepair, "BladeRepair"},
        {VehicleEngine::UpgradeType::Capacity, "Capacity"},
        {VehicleEngine::UpgradeType::ForkliftSpeed, "ForkliftSpeed"},
        {VehicleEngine::UpgradeType::ForkliftEnergy, "ForkliftEnergy"},
        {VehicleEngine::UpgradeType::ForkliftCapacity, "ForkliftCapacity"},
        {VehicleEngine::UpgradeType::AutoHarvesterSpeed, "AutoHarvesterSpeed"},
        {VehicleEngine::UpgradeType::DebarkerMachine, "DebarkerMachine"},
        {VehicleEngine::UpgradeType::CantingMachine, "CantingMachine"},
        {VehicleEngine::UpgradeType::ResawMachine, "ResawMachine"},
        {VehicleEngine::UpgradeType::CarpenterMachine, "CarpenterMachine"},
        {VehicleEngine::UpgradeType::AutoHarvesterCapacity, "AutoHarvesterCapacity"});

// A step that takes over from a given level on.
struct LeveledAmountOfIncresease {
    int minLevel = 0;
    float amountOfIncrease = 0;

    static void Describe(engine::TypeBuilder<LeveledAmountOfIncresease>& t) {
        t.Field("minLevel", &LeveledAmountOfIncresease::minLevel)
            .Field("amountOfIncrease", &LeveledAmountOfIncresease::amountOfIncrease);
    }
};

// A look change of a vehicle line: the model at ResourcePath (the harvester's blades).
struct VisualUpgradeData : VehicleEngine::BaseVisualUpgradeData {
    std::string ResourcePath;

    static void Describe(engine::TypeBuilder<VisualUpgradeData>& t) {
        t.Field("Level", &VisualUpgradeData::Level).Field("ResourcePath", &VisualUpgradeData::ResourcePath);
    }
};

namespace VehicleEngine {

struct BaseUpgradeStats {
    UpgradeType Type = UpgradeType::BladeDurability;
    std::string Name;
    float AmountOfIncrease = 0;  // added per level above 1
    int MaxLevel = 0;
    int Price = 0;         // base price
    std::string ABTestId;  // empty, or the key of a remote override of the step
    std::vector<LeveledAmountOfIncresease> LeveledAmountOfIncreseases;

    // Polymorphic so a line can ask whether its row is a vehicle or a machine row.
    virtual ~BaseUpgradeStats() = default;

    static void Describe(engine::TypeBuilder<BaseUpgradeStats>& t) { DescribeBase(t); }

protected:
    // The base fields, first and in order, for the derived rows.
    template <typename T>
    static void DescribeBase(engine::TypeBuilder<T>& t) {
        t.Field("Type", &BaseUpgradeStats::Type)
            .Field("Name", &BaseUpgradeStats::Name)
            .Field("AmountOfIncrease", &BaseUpgradeStats::AmountOfIncrease)
            .Field("MaxLevel", &BaseUpgradeStats::MaxLevel)
            .Field("Price", &BaseUpgradeStats::Price)
            .Field("ABTestId", &BaseUpgradeStats::ABTestId)
            .Field("LeveledAmountOfIncreseases", &BaseUpgradeStats::LeveledAmountOfIncreseases);
    }
};

}  // namespace VehicleEngine

// A vehicle upgrade line: harvester, loader, forklift or auto harvester.
struct UpgradeStats : VehicleEngine::BaseUpgradeStats {
    std::string Render;                             // sprite path of the panel icon
    int VisibleCellCount = 0;                       // cells per page of the level bar
    bool UseMoney = false;                          // false: priced in gears
    std::vector<VisualUpgradeData> VisualUpgrades;  // ascending by Level

    static void Describe(engine::TypeBuilder<UpgradeStats>& t) {
        DescribeBase(t);
        t.Field("Render", &UpgradeStats::Render)
            .Field("VisibleCellCount", &UpgradeStats::VisibleCellCount)
            .Field("UseMoney", &UpgradeStats::UseMoney)
            .Field("VisualUpgrades", &UpgradeStats::VisualUpgrades);
    }
};
