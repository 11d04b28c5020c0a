#include "game/progression/village/VillageViewManager.h"

TY_REGISTER(VillageViewManager);
