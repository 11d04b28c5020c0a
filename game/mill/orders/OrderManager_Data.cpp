/*
 * Applies the save-record macro to the ship counter's record, outside its header.
 */
#include "game/mill/orders/OrderManager_Data.h"

TY_SAVE_RECORD(OrderManager_Data);
