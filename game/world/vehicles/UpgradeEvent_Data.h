#pragma once
// Saved levels of an upgrade line. BaseUpgradeEvent_Data is what every upgrade keeps (machine
// upgrades extend it too); the resetable level of a daily-reset upgrade is a record of its own.
#include "game/foundation/SavedProperty.h"

class BaseUpgradeEvent_Data : public PropertyRecord {
    TY_RECORD_KIND(BaseUpgradeEvent_Data)
public:
    explicit BaseUpgradeEvent_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, CurrentLevel, "_Level", 1)
    TY_PROPERTY(int, VisualLevel, "_VisualLevel", 0)
};

// Id: the vehicle type name, "_", the upgrade type name ("Harvester_BladeDurability").
class UpgradeEvent_Data : public BaseUpgradeEvent_Data {
    TY_RECORD_KIND(UpgradeEvent_Data)
public:
    explicit UpgradeEvent_Data(std::string id) : BaseUpgradeEvent_Data(std::move(id)) {}
};

// Id: "Resetable_" + the upgrade event's id.
class ResetableUpgradeEvent_Data : public PropertyRecord {
    TY_RECORD_KIND(ResetableUpgradeEvent_Data)
public:
    explicit ResetableUpgradeEvent_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, ResetableLevel, "_Resetable_Level", 1)
};
