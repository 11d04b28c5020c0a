#pragma once
// Base of the drivable vehicles (harvester, loader, planter): what the player controller feeds.
#include <string>

#include "engine/core/Engine.h"
#include "game/world/vehicles/VehicleType.h"

namespace VehicleEngine {

class VehiclePawn : public engine::Component {
public:
    std::string id;  // also the vehicle's save id
    VehicleType type = VehicleType::Loader;

    static void Describe(engine::TypeBuilder<VehiclePawn>& t) { DescribePawn(t); }

    virtual float Speed() const { return speed_; }
    virtual void SetSpeed(float value) { speed_ = value; }
    // One frame of input (a joystick direction of length at most 1).
    virtual void Move(engine::Vector2 /*input*/) {}
    virtual void Stop() {}

    // Turns about Y only, always over 0.2 s (the duration is not used).
    void LookAt(engine::Transform* point, float duration);

protected:
    template <typename T>
    static void DescribePawn(engine::TypeBuilder<T>& t) {
        // "type" names the component in content files.
        t.Field("id", &VehiclePawn::id).Field("vehicleType", &VehiclePawn::type);
    }

private:
    float speed_ = 0;
};

}  // namespace VehicleEngine

using VehicleEngine::VehiclePawn;
