/*
 * Registers the record type holding the cut-tree count for saving.
 */
#include "game/world/forest/TreeController_Data.h"

TY_SAVE_RECORD(TreeController_Data);
