/*
 * Registers LevelUI, an empty component, with the engine.
 */
#include "game/progression/tasks/ui/LevelUI.h"

TY_REGISTER(LevelUI);
