#pragma once
// The auto-sell truck of the scene. Only its emptied event exists so far: the automatic
// selling it stands for is not part of the game.
#include "engine/core/Engine.h"

namespace VehicleEngine {

class VehicleTruck : public engine::Component {
public:
    engine::Event<> OnTruckEmptied;

    static void Describe(engine::TypeBuilder<VehicleTruck>&) {}
};

}  // namespace VehicleEngine
