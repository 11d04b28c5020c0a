/*
 * Registers the saved records of the plot and its house.
 */
#include "game/progression/village/BuildingSlot_Data.h"

TY_SAVE_RECORD(BuildingSlot_Data);
TY_SAVE_RECORD(Building_Data);
