#pragma once
// A machine upgrade line: the base levels plus the money upgrades towards the next level.
// Id: the MachineType name, "_", the map index, "_", the upgrade type name.
#include "game/world/vehicles/UpgradeEvent_Data.h"

class MachineUpgradeEvent_Data : public BaseUpgradeEvent_Data {
    TY_RECORD_KIND(MachineUpgradeEvent_Data)
public:
    explicit MachineUpgradeEvent_Data(std::string id) : BaseUpgradeEvent_Data(std::move(id)) {}

    TY_PROPERTY(int, UpgradeCount, "_UpgradeCount", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, TotalUpgradeCount, "_TotalUpgradeCount", 0, ValueRule::AtLeastZero)
};
