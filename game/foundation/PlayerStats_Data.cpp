/*
 * Takes the starting money, gears and level of the player's record from the configuration that
 * RecordConfig() returns.
 */
#include "game/foundation/PlayerStats_Data.h"

#include "game/foundation/GameConfig.h"

TY_SAVE_RECORD(PlayerStats_Data);

int PlayerStats_Data::DefaultMoney() { return RecordConfig().DefaultMoney; }
int PlayerStats_Data::DefaultGear() { return RecordConfig().DefaultGear; }
int PlayerStats_Data::DefaultLevel() { return RecordConfig().DefaultLevel; }
