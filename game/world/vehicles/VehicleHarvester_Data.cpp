/*
 * Puts the blade's saved record type into the save system.
 */
#include "game/world/vehicles/VehicleHarvester_Data.h"

TY_SAVE_RECORD(VehicleHarvester_Data);
