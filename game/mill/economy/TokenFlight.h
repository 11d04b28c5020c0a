#pragma once
// The flight money tokens and dropped bills share: a spinning pop-out, then homing on a point.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace TokenFlight {

// Spins, grows, drifts sideways and forwards by a random amount in [zMin, zMax] and rises 4;
// 0.1 s after the top `atTop` runs, unless `owner` is gone by then.
void PopOut(engine::Component* owner, float zMin, float zMax, std::function<void()> atTop);
// One frame of homing on `to` at `speed`; true once there.
bool Home(engine::Transform* t, const engine::Vector3& to, float speed);

}  // namespace TokenFlight
