/*
 * Registers the settings record kind under the name Kind() returns.
 */
#include "game/foundation/Settings_Data.h"

TY_SAVE_RECORD(Settings_Data);
