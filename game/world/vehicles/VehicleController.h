#pragma once
// The shared driving model of the loader, the planter and the auto harvester: the joystick is
// read relative to the camera, the body turns smoothly towards it and the character controller
// moves at once at full speed along it.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "game/ads/AdManager.h"

namespace VehicleEngine {

class VehicleUpgrade;

class VehicleController : public engine::Component {
public:
    std::string id;  // "LoaderController", "AutoHarvesterController", or the planter's
    float RotationSmoothTime = 0.12f;
    float SpeedChangeRate = 10;
    float Gravity = -15;
    float FallTimeout = 0.15f;
    bool Grounded = true;
    float GroundedOffset = -0.14f;
    float GroundedRadius = 0.28f;
    int GroundLayers = 1;  // layer mask counted as ground

    engine::Ref<engine::Camera> _mainCamera;
    engine::Ref<engine::CharacterController> _controller;
    engine::Ref<VehicleUpgrade> _upgrade;
    engine::Ref<engine::Animator> anim;

    bool isRewarded = false;
    float currentSpeed = 0;  // base speed, units per second
    float _speed = 0;
    float _targetRotation = 0;
    float _rotationVelocity = 0;
    float _verticalVelocity = 0;
    float _fallTimeoutDelta = 0;
    float _terminalVelocity = 53;
    float speedMultiplier = 1;        // the ad speed reward
    float rocketSpeedMultiplier = 1;  // the loader's permanent speed boost
    bool _isPermanentRocket = false;
    bool worldAxes = false;  // input in world axes, not the camera's (a self-driving vehicle)

    static constexpr float kRocketSpeedMultiplier = 1.75f;

    static void Describe(engine::TypeBuilder<VehicleController>& t) {
        t.Field("id", &VehicleController::id)
            .Field("RotationSmoothTime", &VehicleController::RotationSmoothTime)
            .Field("SpeedChangeRate", &VehicleController::SpeedChangeRate)
            .Field("Gravity", &VehicleController::Gravity)
            .Field("FallTimeout", &VehicleController::FallTimeout)
            .Field("GroundedOffset", &VehicleController::GroundedOffset)
            .Field("GroundedRadius", &VehicleController::GroundedRadius)
            .Field("GroundLayers", &VehicleController::GroundLayers);
    }

    // The character controller's resolved speed: exactly 0 when blocked or idle.
    float Speed() const;
    float TurnAmount() const { return _rotationVelocity; }
    bool IsLoader() const { return id == "LoaderController"; }

    // One frame of driving.
    void Move(engine::Vector2 input);
    // DefaultLoaderSpeed plus the VehicleSpeed line's steps (the loader only).
    void ApplySpeedUpgrade();

    void OnVehicleSpeedReward(AdType type, const Monetization::AdValues& values);
    void OnVehicleSpeedRewardReset(AdType type, const Monetization::AdValues& values);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void GroundedCheck();
    void ApplyGravity();
};

// Critically damped approach of an angle in degrees along the shorter arc.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace VehicleEngine

using VehicleEngine::VehicleController;
