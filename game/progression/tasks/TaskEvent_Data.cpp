/*
 * Applies the save-record macro to the task progress record.
 */
#include "game/progression/tasks/TaskEvent_Data.h"

TY_SAVE_RECORD(TaskEvent_Data);
