/*
 * Registers the money point's token count as a save record.
 */
#include "game/mill/economy/MoneyPoint_Data.h"

TY_SAVE_RECORD(MoneyPoint_Data);
