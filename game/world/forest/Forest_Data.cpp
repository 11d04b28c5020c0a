/*
 * Registers the record kind of a single forest for saving.
 */
#include "game/world/forest/Forest_Data.h"

TY_SAVE_RECORD(Forest_Data);
