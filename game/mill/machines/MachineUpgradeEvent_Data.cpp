/*
 * Registers the saved record type of a machine upgrade line.
 */
#include "game/mill/machines/MachineUpgradeEvent_Data.h"

TY_SAVE_RECORD(MachineUpgradeEvent_Data);
