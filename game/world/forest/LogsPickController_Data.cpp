/*
 * Applies the save-record macro to the wood pile's record, outside its header.
 */
#include "game/world/forest/LogsPickController_Data.h"

TY_SAVE_RECORD(LogsPickController_Data);
