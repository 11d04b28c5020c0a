/*
 * Sets up the saved piece count of a ship slot.
 */
#include "game/mill/orders/ShipSlotContainerController_Data.h"

TY_SAVE_RECORD(ShipSlotContainerController_Data);
