#pragma once
// Base of an upgrade line (vehicle lines here, machine lines in the mill): its configuration
// row and three virtual operations that both kinds override.
#include <memory>

#include "game/world/vehicles/UpgradeStats.h"

namespace VehicleEngine {

class BaseUpgradeEvent {
public:
    // The row is the configuration's own object; a remote override of its step is written
    // into it, so every reader of the row sees the new step.
    explicit BaseUpgradeEvent(std::shared_ptr<BaseUpgradeStats> row);
    virtual ~BaseUpgradeEvent() = default;
    BaseUpgradeEvent(const BaseUpgradeEvent&) = delete;
    BaseUpgradeEvent& operator=(const BaseUpgradeEvent&) = delete;

    std::shared_ptr<BaseUpgradeStats> stats;

    virtual int CurrentLevel() const { return 0; }
    virtual bool IsMax() const { return false; }
    virtual bool Upgrade() { return false; }

    // "BladePowerOverride" takes the remote step; any other id changes nothing.
    void OverrideUpgradeAmountOfIncrease();
};

}  // namespace VehicleEngine

using VehicleEngine::BaseUpgradeEvent;
