/*
 * Registers the unlock spot's record type with the save-record macro.
 */
#include "game/progression/maps/UnlockController_Data.h"

TY_SAVE_RECORD(UnlockController_Data);
