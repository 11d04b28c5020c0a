/*
 * Registers the parking spot's count record with the save system.
 */
#include "game/world/items/MagnetStackPosition_Data.h"

TY_SAVE_RECORD(MagnetStackPosition_Data);
