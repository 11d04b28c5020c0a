/*
 * Registers the warehouse's saved record type with the save system.
 */
#include "game/mill/orders/Warehouse_Data.h"

TY_SAVE_RECORD(Warehouse_Data);
