/*
 * Registers the drone's save record type with the saving system.
 */
#include "game/world/vehicles/EngineerDrone_Data.h"

TY_SAVE_RECORD(EngineerDrone_Data);
