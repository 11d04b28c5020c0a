/*
 * Registers the trigger component, whose behaviour is inline in its header.
 */
#include "game/world/items/TriggerBox.h"

TY_REGISTER(TriggerBox);
