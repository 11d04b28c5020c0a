#pragma once
// The sowing vehicle: driven like the loader while the player plants; its drum spins while in
// use and its sowing trigger plants every spot it passes over.
#include "engine/anim/Animator.h"
#include "engine/platform/AudioSource.h"
#include "game/world/vehicles/VehicleController.h"
#include "game/world/vehicles/VehiclePawn.h"
#include "game/world/vehicles/VehicleTires.h"

// Spins its object about a local axis while enabled (the planter's drum).
class Rotator : public engine::Component {
public:
    engine::Vector3 axis{1, 0, 0};
    float speed = 360;  // degrees per second

    static void Describe(engine::TypeBuilder<Rotator>& t) {
        t.Field("axis", &Rotator::axis).Field("speed", &Rotator::speed);
    }
    void Update() override;
};

namespace VehicleEngine {

class VehiclePlanter : public VehiclePawn {
public:
    engine::Ref<VehicleController> controller;
    engine::Ref<VehicleTires> tires;
    engine::Ref<engine::AudioSource> source;  // engine sound
    engine::Ref<engine::Animator> anim;
    engine::Ref<Rotator> rotator;
    engine::Vector3 startPosition{0, 0, 0};

    static void Describe(engine::TypeBuilder<VehiclePlanter>& t) {
        DescribePawn(t);
        t.Field("rotator", &VehiclePlanter::rotator);
    }

    float Speed() const override;
    void Move(engine::Vector2 move) override;
    void Stop() override;
    void OnUsed();
    void OnStop();
    void ResetVehicle();

    void Awake() override;
};

}  // namespace VehicleEngine

// The planter's sowing trigger on its drum.
class PlanterController : public engine::Component {
public:
    static constexpr const char* kTargetTag = "PlantTarget";
    static constexpr float kPlantDelay = 0.3f;

    engine::Ref<engine::Transform> plantSpawnPosition;
    engine::Ref<engine::Transform> rotatingPart;

    static void Describe(engine::TypeBuilder<PlanterController>& t) {
        t.Field("plantSpawnPosition", &PlanterController::plantSpawnPosition)
            .Field("rotatingPart", &PlanterController::rotatingPart);
    }
    void OnTriggerEnter(engine::Collider* other) override;
};
