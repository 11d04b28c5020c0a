#pragma once
// Machine upgrade lines: the kinds of mill machine and their configuration rows. Rows are
// shared by every line built from them (see UpgradeStats.h).
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "game/world/vehicles/UpgradeStats.h"

// The names double as task ids and as the first part of machine upgrade save ids.
enum class MachineType : int { Debarker = 0, Canting = 1, Resaw = 2, Carpenter = 3 };

TY_ENUM(MachineType, {MachineType::Debarker, "Debarker"}, {MachineType::Canting, "Canting"},
        {MachineType::Resaw, "Resaw"}, {MachineType::Carpenter, "Carpenter"});

namespace VehicleEngine {

enum class VisualUpgradeType : int { Visual = 0, Stat = 1 };

}  // namespace VehicleEngine

TY_ENUM(VehicleEngine::VisualUpgradeType, {VehicleEngine::VisualUpgradeType::Visual, "Visual"},
        {VehicleEngine::VisualUpgradeType::Stat, "Stat"});

namespace VehicleEngine {

// A look change of a machine: which visual part to show and the production bar's colour.
struct MachineVisualUpgradeData : BaseVisualUpgradeData {
    VisualUpgradeType Type = VisualUpgradeType::Visual;
    int Index = 0;
    engine::Color FillColor{1, 1, 1, 1};

    static void Describe(engine::TypeBuilder<MachineVisualUpgradeData>& t) {
        t.Field("Level", &MachineVisualUpgradeData::Level)
            .Field("Type", &MachineVisualUpgradeData::Type)
            .Field("Index", &MachineVisualUpgradeData::Index)
            .Field("FillColor", &MachineVisualUpgradeData::FillColor);
    }
};

struct MachineStats : BaseUpgradeStats {
    std::vector<std::string> Renders;  // sprite paths, indexed by the map index itself
    float PriceIncrease = 0;           // growth factor of the money price
    int UpgradeAmount = 0;             // money upgrades per level
    int LevelUpGearPrice = 0;
    int LevelUpGearPriceIncrease = 0;  // per level above 1 and per map index
    std::string UpgradeDescription;
    float BaseValue = 0;  // production speed with no upgrade
    std::string LockedRender;
    std::vector<MachineVisualUpgradeData> VisualUpgradeDatas;  // ascending by Level

    static void Describe(engine::TypeBuilder<MachineStats>& t) {
        DescribeBase(t);
        t.Field("Renders", &MachineStats::Renders)
            .Field("PriceIncrease", &MachineStats::PriceIncrease)
            .Field("UpgradeAmount", &MachineStats::UpgradeAmount)
            .Field("LevelUpGearPrice", &MachineStats::LevelUpGearPrice)
            .Field("LevelUpGearPriceIncrease", &MachineStats::LevelUpGearPriceIncrease)
            .Field("UpgradeDescription", &MachineStats::UpgradeDescription)
            .Field("BaseValue", &MachineStats::BaseValue)
            .Field("LockedRender", &MachineStats::LockedRender)
            .Field("VisualUpgradeDatas", &MachineStats::VisualUpgradeDatas);
    }
};

}  // namespace VehicleEngine
