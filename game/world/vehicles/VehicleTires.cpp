/*
 * Rolls and steers wheel models. Move spins the wheels about X and keeps the speed, which
 * VehicleTrailer reads to decide whether to swing behind its loader, while Turn eases the front
 * wheels towards a clamped angle.
 */
#include "game/world/vehicles/VehicleTires.h"

#include <algorithm>

#include "engine/tween/Tween.h"

TY_REGISTER(VehicleEngine::VehicleTires);

namespace VehicleEngine {

void VehicleTires::Move(float speed) {
    // At 360, speed 1 and a 0.02 s frame give 7.2 degrees; a negative speed rolls backwards.
    const float degrees = rotateSpeed * speed * engine::Time::deltaTime();
    for (auto& w : wheelVisuals)
        if (engine::Transform* t = w.Get()) t->Rotate(engine::Vector3(degrees, 0, 0));
    speed_ = speed;
}

void VehicleTires::Turn(float velocity) {
    // The limits are sorted first because std::clamp is undefined when low exceeds high.
    const float angle =
        std::clamp(velocity, std::min(turnLimit.x, turnLimit.y), std::max(turnLimit.x, turnLimit.y));
    const engine::Quaternion target = engine::math::Euler(0, angle, 0);
    const float factor = engine::math::Clamp01(turnSpeed * engine::Time::deltaTime());
    for (auto& w : frontWheels) {
        engine::Transform* t = w.Get();
        if (!t) continue;
        t->SetLocalRotation(glm::slerp(t->localRotation(), target, factor));
        // Keeps the yaw alone, dropping any pitch or roll.
        t->SetLocalEulerAngles(engine::Vector3(0, t->localEulerAngles().y, 0));
        if (_debug) engine::Log::Debug("{} rotation: {}", t->gameObject()->name(), angle);
    }
}

void VehicleTires::Reset() {
    for (auto& w : frontWheels)
        if (engine::Transform* t = w.Get()) engine::Tween::LocalRotate(t, engine::Vector3(0, 0, 0), 0.3f);
}

}  // namespace VehicleEngine
