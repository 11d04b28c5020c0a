/*
 * Registers the record that saves a map's open and unlock flags.
 */
#include "game/progression/maps/Map_Data.h"

TY_SAVE_RECORD(Map_Data);
