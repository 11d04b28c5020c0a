/*
 * Registers the three upgrade level records, each under its own type.
 */
#include "game/world/vehicles/UpgradeEvent_Data.h"

TY_SAVE_RECORD(BaseUpgradeEvent_Data);
TY_SAVE_RECORD(UpgradeEvent_Data);
TY_SAVE_RECORD(ResetableUpgradeEvent_Data);
