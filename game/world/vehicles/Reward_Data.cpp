/*
 * Registers the timed reward record as a saved record type.
 */
#include "game/world/vehicles/Reward_Data.h"

TY_SAVE_RECORD(Reward_Data);
