/*
 * Lists the vehicle kinds and registers a text name for each.
 */
#pragma once
// The vehicles of the yard.
#include "engine/core/FieldCodecs.h"

namespace VehicleEngine {
enum class VehicleType : int { Harvester = 0, Loader = 1, Forklift = 2, Planter = 3, AutoHarvester = 4 };
}  // namespace VehicleEngine

// VehicleUpgrade looks up configuration rows and builds save ids from these names, so changing one
// would lose touch with the levels saved under it.
TY_ENUM(VehicleEngine::VehicleType, {VehicleEngine::VehicleType::Harvester, "Harvester"},
        {VehicleEngine::VehicleType::Loader, "Loader"}, {VehicleEngine::VehicleType::Forklift, "Forklift"},
        {VehicleEngine::VehicleType::Planter, "Planter"},
        {VehicleEngine::VehicleType::AutoHarvester, "AutoHarvester"});

using VehicleEngine::VehicleType;
