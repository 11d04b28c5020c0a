/*
 * Sets up the save records for tree rows and slots.
 */
#include "game/world/forest/TreeArea_Data.h"

TY_SAVE_RECORD(TreeArea_Data);
TY_SAVE_RECORD(SpawnPoint_Data);
