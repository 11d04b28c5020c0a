/*
 * Registers the auto-sell point's record type with the save system.
 */
#include "game/mill/economy/AutoSellPoint_Data.h"

TY_SAVE_RECORD(AutoSellPoint_Data);
