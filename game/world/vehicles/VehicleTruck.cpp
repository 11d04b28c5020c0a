#include "game/world/vehicles/VehicleTruck.h"

TY_REGISTER(VehicleEngine::VehicleTruck);
