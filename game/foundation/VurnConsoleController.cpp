/*
 * Registers the component type with the engine; the class adds no behaviour to Singleton.
 */
#include "game/foundation/VurnConsoleController.h"

TY_REGISTER(VurnConsoleController);
