/*
 * Registers the ad manager's saved record type with the save system.
 */
#include "game/ads/AdManager_Data.h"

TY_SAVE_RECORD(AdManager_Data);
