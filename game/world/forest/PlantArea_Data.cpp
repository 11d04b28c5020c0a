/*
 * Applies the save-record macro to both replanting records, outside their header.
 */
#include "game/world/forest/PlantArea_Data.h"

TY_SAVE_RECORD(PlantableForest_Data);
TY_SAVE_RECORD(PlantArea_Data);
