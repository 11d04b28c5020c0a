/*
 * Registers the vehicle base component and implements its turn toward a point; a null point
 * changes nothing.
 */
#include "game/world/vehicles/VehiclePawn.h"

#include "engine/tween/Tween.h"

TY_REGISTER(VehicleEngine::VehiclePawn);

namespace VehicleEngine {

void VehiclePawn::LookAt(engine::Transform* point, float /*duration*/) {
    if (!point) return;
    engine::Tween::LookAtY(transform(), point->position(), 0.2f);
}

}  // namespace VehicleEngine
