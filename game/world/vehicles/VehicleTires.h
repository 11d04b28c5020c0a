#pragma once
// Wheel models of a vehicle or trailer: every wheel spins with the speed, the front ones steer.
#include <vector>

#include "engine/core/Engine.h"

namespace VehicleEngine {

class VehicleTires : public engine::Component {
public:
    float rotateSpeed = 360;
    float turnSpeed = 8;
    engine::Vector2 turnLimit{-30, 30};  // least and greatest steering angle, degrees
    std::vector<engine::Ref<engine::Transform>> frontWheels;
    std::vector<engine::Ref<engine::Transform>> wheelVisuals;
    bool _debug = false;

    static void Describe(engine::TypeBuilder<VehicleTires>& t) {
        t.Field("rotateSpeed", &VehicleTires::rotateSpeed)
            .Field("turnSpeed", &VehicleTires::turnSpeed)
            .Field("turnLimit", &VehicleTires::turnLimit)
            .Field("frontWheels", &VehicleTires::frontWheels)
            .Field("wheelVisuals", &VehicleTires::wheelVisuals)
            .Field("_debug", &VehicleTires::_debug);
    }

    // The last speed given to Move.
    float Speed() const { return speed_; }
    void Move(float speed);
    // Steers the front wheels towards the turn rate, within the limits.
    void Turn(float velocity);
    void Reset();

private:
    float speed_ = 0;
};

}  // namespace VehicleEngine
