/*
 * Keeps the shared configuration row and, during construction, overwrites its step with the remote
 * multiplier when the row's ABTestId is exactly "BladePowerOverride". A null row is kept as null,
 * and a blank id skips the override.
 */
#include "game/world/vehicles/BaseUpgradeEvent.h"

#include <algorithm>
#include <cctype>

#include "game/foundation/ABParameters.h"

namespace VehicleEngine {

BaseUpgradeEvent::BaseUpgradeEvent(std::shared_ptr<BaseUpgradeStats> row) : stats(std::move(row)) {
    if (!stats) return;
    const bool blank = std::all_of(stats->ABTestId.begin(), stats->ABTestId.end(),
                                   [](unsigned char c) { return std::isspace(c) != 0; });
    if (!blank) OverrideUpgradeAmountOfIncrease();
}

void BaseUpgradeEvent::OverrideUpgradeAmountOfIncrease() {
    if (stats && stats->ABTestId == "BladePowerOverride")
        stats->AmountOfIncrease = static_cast<float>(ABParameters::UPGRADE_MULTIPLIER);
}

}  // namespace VehicleEngine
