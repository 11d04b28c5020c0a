/*
 * Registers the save record and takes its default task index from configuration.
 */
#include "game/progression/tasks/LevelTaskManager_Data.h"

#include "game/foundation/GameConfig.h"

TY_SAVE_RECORD(LevelTaskManager_Data);

int LevelTaskManager_Data::DefaultTaskIndex() { return RecordConfig().DefaultTaskIndex; }
