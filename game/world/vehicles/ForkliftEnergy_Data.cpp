/*
 * Registers the forklift energy record as a saved type.
 */
#include "game/world/vehicles/ForkliftEnergy_Data.h"

TY_SAVE_RECORD(ForkliftEnergy_Data);
