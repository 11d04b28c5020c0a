/*
 * Drives a vehicle from a joystick vector. Awake picks a base speed by id and listens for ad
 * rewards; Start finds the camera, the character controller and the upgrades, and gives the loader
 * its upgraded speed and lasting boost. Move multiplies the base speed by two factors, turns the
 * body and moves the controller. Update refreshes the ground test that Move's gravity step reads,
 * while the upgrade and reward handlers change the base speed or a factor for the next Move to
 * pick up.
 */
#include "game/world/vehicles/VehicleController.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/world/vehicles/VehicleUpgrade.h"

TY_REGISTER(VehicleEngine::VehicleController);

namespace VehicleEngine {

using engine::Vector3;

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (deltaTime <= 0) return current;
    // The goal is placed relative to current, not wrapped: from 350 to 10 the difference is 20 and
    // the goal 370, so the result can lie outside 0 to 360.
    float delta = engine::math::Repeat360(target - current);
    if (delta > 180) delta -= 360;
    const float goal = current + delta;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - goal;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = goal + (change + temp) * decay;
    // Never overshoot the goal.
    if ((goal - current > 0) == (out > goal)) {
        out = goal;
        velocity = 0;
    }
    return out;
}

void VehicleController::Awake() {
    const GameConfig& config = RecordConfig();
    if (id == "LoaderController")
        currentSpeed = config.DefaultLoaderSpeed;
    else if (id == "AutoHarvesterController")
        currentSpeed = config.DefaultAutoHarvesterSpeed;
    else
        currentSpeed = config.DefaultPlanterSpeed;
    if (auto* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.Subscribe(this, &VehicleController::OnVehicleSpeedReward);
        ads->OnReset.Subscribe(this, &VehicleController::OnVehicleSpeedRewardReset);
    }
}

void VehicleController::Start() {
    _mainCamera = engine::Camera::main();
    _controller = GetComponent<engine::CharacterController>();
    if (!_controller)
        engine::Log::Warning("VehicleController '{}': no character controller", gameObject()->name());
    anim = GetComponentInChildren<engine::Animator>();
    VehicleUpgrade* upgrade = GetComponent<VehicleUpgrade>();
    if (!upgrade) upgrade = GetComponentInParent<VehicleUpgrade>();
    if (!upgrade) upgrade = GetComponentInChildren<VehicleUpgrade>();
    _upgrade = upgrade;
    if (IsLoader()) {
        ApplySpeedUpgrade();
        rocketSpeedMultiplier = kRocketSpeedMultiplier;
        _isPermanentRocket = true;
    }
    if (upgrade)
        upgrade->OnUpgraded.Subscribe(this, [this](VehicleUpgrade::UpgradeEvent* line) {
            if (IsLoader() && line && line->stats && line->stats->Type == UpgradeType::VehicleSpeed)
                ApplySpeedUpgrade();
        });
}

// Recomputes from the default instead of adding to currentSpeed, so repeated calls do not pile up.
// Level 1 adds nothing; level 3 with a step of 0.5 adds 1. The reward factors live in their own
// fields and survive an upgrade.
void VehicleController::ApplySpeedUpgrade() {
    float speed = RecordConfig().DefaultLoaderSpeed;
    if (VehicleUpgrade* upgrade = _upgrade.Get())
        if (auto* line = upgrade->FindEvent(UpgradeType::VehicleSpeed); line && line->stats)
            speed += line->stats->AmountOfIncrease * static_cast<float>(line->CurrentLevel() - 1);
    currentSpeed = speed;
}

void VehicleController::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.UnsubscribeAll(this);
        ads->OnReset.UnsubscribeAll(this);
    }
}

void VehicleController::OnVehicleSpeedReward(AdType adType, const Monetization::AdValues& values) {
    if (!IsLoader()) return;
    if (adType == AdType::LOADER_SPEED_ROCKET_REWARD) {
        rocketSpeedMultiplier = kRocketSpeedMultiplier;
        return;
    }
    if (adType != AdType::TOOLBOX_VEHICLE_SPEED) return;
    auto factor = Monetization::AdNumber(values, 0);
    if (!factor || !std::isfinite(*factor) || *factor <= 0) {
        engine::Log::Warning("VehicleController: speed reward without a speed factor, ignored");
        return;
    }
    isRewarded = true;
    // Assigned, not multiplied, so a second reward replaces the first.
    speedMultiplier = static_cast<float>(*factor);
}

void VehicleController::OnVehicleSpeedRewardReset(AdType adType, const Monetization::AdValues&) {
    // The rocket is owned, so its reset leaves the boost in place.
    if (!IsLoader() || adType != AdType::TOOLBOX_VEHICLE_SPEED || !isRewarded) return;
    speedMultiplier = 1;
    isRewarded = false;
}

float VehicleController::Speed() const {
    const engine::CharacterController* cc = _controller.Get();
    return cc ? glm::length(cc->velocity()) : 0.0f;
}

void VehicleController::Update() { GroundedCheck(); }

void VehicleController::GroundedCheck() {
    const Vector3 p = transform()->position();
    // With the default offset of -0.14 the sphere's centre sits 0.14 above the pivot; its radius
    // of 0.28 makes it reach 0.14 below.
    Grounded = engine::Physics::CheckSphere(Vector3(p.x, p.y - GroundedOffset, p.z), GroundedRadius,
                                            GroundLayers, engine::QueryTriggerInteraction::Ignore);
}

void VehicleController::ApplyGravity() {
    const float dt = engine::Time::deltaTime();
    if (Grounded) {
        _fallTimeoutDelta = FallTimeout;
        // A small downward speed is kept on the ground, so falling speed does not build up from
        // frame to frame while the vehicle stands.
        if (_verticalVelocity < 0) _verticalVelocity = -2;
    }
    if (_verticalVelocity < _terminalVelocity) _verticalVelocity += Gravity * dt;
}

void VehicleController::Move(engine::Vector2 input) {
    engine::CharacterController* cc = _controller.Get();
    if (!cc || !cc->isActiveAndEnabled()) return;
    const float dt = engine::Time::deltaTime();
    const bool hasInput = glm::dot(input, input) >= 1e-10f;
    // Stick tilt does not scale the speed: a base of 4 with factors 2 and 1.75 gives 14 at half
    // tilt too.
    _speed = hasInput ? currentSpeed * speedMultiplier * rocketSpeedMultiplier : 0.0f;
    if (engine::Animator* a = anim.Get()) a->SetBool("Moving", glm::length(input) > 0);

    engine::Transform* t = transform();
    if (!hasInput) {
        _rotationVelocity = engine::math::MoveTowards(_rotationVelocity, 0, 20 * dt);
    } else {
        const engine::Camera* cam = _mainCamera.Get();
        const float cameraYaw = cam && !worldAxes ? cam->transform()->eulerAngles().y : 0.0f;
        // Stick up is yaw 0 and stick right is 90; with the camera at 45, right becomes 135.
        _targetRotation = std::atan2(input.x, input.y) * engine::math::kRad2Deg + cameraYaw;
        const float yaw =
            SmoothDampAngle(t->eulerAngles().y, _targetRotation, _rotationVelocity, RotationSmoothTime, dt);
        t->SetRotation(engine::math::Euler(0, yaw, 0));
    }
    // Travel follows the target yaw, not the body's, so the vehicle changes course at once while
    // its body is still turning.
    const Vector3 heading = engine::math::Euler(0, _targetRotation, 0) * engine::math::Forward();
    cc->Move(heading * (_speed * dt) + Vector3(0, _verticalVelocity * dt, 0));
    Vector3 p = t->position();
    // Pins the vehicle to the plane y = 0 after the controller has resolved its collisions.
    p.y = 0;
    t->SetPosition(p);
    ApplyGravity();
}

}  // namespace VehicleEngine
