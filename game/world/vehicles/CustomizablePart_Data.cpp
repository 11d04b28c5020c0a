/*
 * Registers the skin part's save record type with the saving system.
 */
#include "game/world/vehicles/CustomizablePart_Data.h"

TY_SAVE_RECORD(CustomizablePart_Data);
