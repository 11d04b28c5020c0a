/*
 * Applies the save-record macro to the daily step counts.
 */
#include "game/progression/tasks/TaskManager_Data.h"

TY_SAVE_RECORD(TaskManager_Data);
