#pragma once
// The auto harvester's driver: drives until its saw sits at the target (a trunk or the rest
// point), faces its zero rotation, swings the saw arm into the trunk and waits for the cut.
#include "engine/core/Engine.h"
#include "game/world/vehicles/AutoHarvesterBlade.h"
#include "game/world/vehicles/VehicleController.h"
#include "game/world/vehicles/VehicleTires.h"

namespace VehicleEngine {
class VehicleHarvester;
}

class AutoHarvesterAI : public engine::Component {
public:
    static constexpr float kArrivalRadius = 0.35f;

    engine::Ref<VehicleEngine::VehicleHarvester> harvester;
    engine::Ref<VehicleEngine::VehicleController> controller;
    engine::Ref<VehicleEngine::AutoHarvesterBlade> blade;
    engine::Ref<VehicleEngine::VehicleTires> tires;
    engine::Vector3 bladeSawLocalPosition{0, 0, 0};
    engine::Vector3 targetPosition{0, 0, 0};
    bool isMoving = false;
    bool isTargetingTree = false;

    static void Describe(engine::TypeBuilder<AutoHarvesterAI>& t) { t.Field("blade", &AutoHarvesterAI::blade); }

    bool IsMoving() const { return isMoving; }
    // Where the saw is now, with the creation-time offset taken in world axes.
    engine::Vector3 SawPosition() const;

    void MoveToTarget(engine::Transform* target, bool targetingTree);
    void StartCutting();
    void CuttingEvent(bool enter, bool treeCompleted);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
};
