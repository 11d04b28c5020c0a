#include "game/progression/days/DayManager.h"

TY_REGISTER(DaySystem::DayManager);
