/*
 * Registers the tutorial's two kinds of progress record for saving.
 */
#include "game/progression/tutorial/TutorialManager_Data.h"

TY_SAVE_RECORD(TutorialManager_Data);
TY_SAVE_RECORD(TutorialStep_Data);
