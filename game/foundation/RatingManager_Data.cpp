/*
 * Applies the save-record macro to the rating flag's class.
 */
#include "game/foundation/RatingManager_Data.h"

TY_SAVE_RECORD(RatingManager_Data);
