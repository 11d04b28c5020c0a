/*
 * Registers the forest manager's record kind with the save system.
 */
#include "game/world/forest/ForestManager_Data.h"

TY_SAVE_RECORD(ForestManager_Data);
