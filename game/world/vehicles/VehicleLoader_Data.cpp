/*
 * Registers the loader's cargo record as a saved record type.
 */
#include "game/world/vehicles/VehicleLoader_Data.h"

TY_SAVE_RECORD(VehicleLoader_Data);
