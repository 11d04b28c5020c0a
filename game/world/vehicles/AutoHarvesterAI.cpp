/*
 * Carries one target at a time through driving, arrival and, for a tree, cutting. MoveToTarget
 * stores the goal, FixedUpdate steers towards it and arrival hands over to StartCutting. The
 * blade's OnCutting event then reaches CuttingEvent, which folds the arm back and asks the
 * controller for the next tree. The flags isMoving and isTargetingTree link these steps, some of
 * which run later in tween callbacks.
 */
#include "game/world/vehicles/AutoHarvesterAI.h"

#include <glm/glm.hpp>

#include "engine/tween/Tween.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/AutoHarvesterController.h"

TY_REGISTER(AutoHarvesterAI);

using engine::Tween;
using engine::Vector3;

void AutoHarvesterAI::Awake() {
    controller = GetComponent<VehicleEngine::VehicleController>();
    if (auto* c = controller.Get()) c->worldAxes = true;  // it steers in world axes, whatever the camera
    tires = GetComponentInChildren<VehicleEngine::VehicleTires>(true);
    if (engine::Engine* e = engine::Engine::TryCurrent())
        harvester = e->FindObjectOfType<VehicleEngine::VehicleHarvester>(true);
    if (VehicleEngine::AutoHarvesterBlade* b = blade.Get()) {
        engine::Transform* s = b->Saw() ? b->Saw() : b->transform();
        // Measured once, in the starting pose; a blade without a saw is represented by its own
        // transform.
        bladeSawLocalPosition = transform()->InverseTransformPoint(s->position());
    } else {
        engine::Log::Error("AutoHarvesterAI '{}': no blade", gameObject()->name());
    }
}

void AutoHarvesterAI::Start() {
    VehicleEngine::AutoHarvesterBlade* b = blade.Get();
    if (!b) return;
    b->SetAutoHarvester(harvester.Get());
    b->OnCutting.Subscribe(this, &AutoHarvesterAI::CuttingEvent);
    // The blade starts listening in its own Awake, so this silences it until StartCutting has
    // swung the arm out.
    b->DisableBlade();
    b->StopSaw();
}

// Leaves out the body's current rotation, so the aiming point doesn't swing while the vehicle
// turns.
Vector3 AutoHarvesterAI::SawPosition() const { return transform()->position() + bladeSawLocalPosition; }

void AutoHarvesterAI::MoveToTarget(engine::Transform* target, bool targetingTree) {
    if (!target) {
        engine::Log::Warning("AutoHarvesterAI '{}': no target to drive to", gameObject()->name());
        return;
    }
    isTargetingTree = targetingTree;
    targetPosition = target->position();
    targetPosition.y = transform()->position().y;
    // Trunks brushed on the way must not be cut, so blade and saw stay off until arrival.
    if (VehicleEngine::AutoHarvesterBlade* b = blade.Get()) {
        b->DisableBlade();
        b->StopSaw();
    }
    isMoving = true;
}

void AutoHarvesterAI::FixedUpdate() {
    VehicleEngine::VehicleController* c = controller.Get();
    VehicleEngine::VehicleTires* wheels = tires.Get();
    if (!isMoving) {
        if (wheels) {
            wheels->Move(0);
            wheels->Turn(0);
        }
        return;
    }
    // The saw, not the body, is brought to the target: with an offset of (2, 0, 1) and a trunk at
    // (10, 0, 5), the body stops near (8, 0, 4).
    Vector3 d = targetPosition - SawPosition();
    d.y = 0;
    const float distance = glm::length(d);
    if (distance <= kArrivalRadius) {
        isMoving = false;
        if (c) c->Move({0, 0});
        Tween::LocalRotate(transform(), Vector3(0, 0, 0), 0.25f);
        if (isTargetingTree) StartCutting();
        return;
    }
    // Dividing by the distance gives the same input strength near and far: d = (3, 0, 4) becomes
    // (0.6, 0.8).
    const engine::Vector2 input = distance <= 0.00001f ? engine::Vector2(0, 0) : engine::Vector2(d.x, d.z) / distance;
    if (c) {
        c->Move(input);
        if (wheels) {
            wheels->Move(c->Speed());
            wheels->Turn(c->TurnAmount());
        }
    }
}

void AutoHarvesterAI::StartCutting() {
    VehicleEngine::AutoHarvesterBlade* b = blade.Get();
    if (!b) return;
    engine::Ref<AutoHarvesterAI> self(this);
    engine::Transform* arm = b->transform();
    Tween::Kill(arm);
    // The arm first swings out to -70 degrees with the blade off; the slower sweep to -10 does the
    // cutting. The weak reference covers a driver destroyed before the swing ends.
    Tween::LocalRotate(arm, Vector3(0, -70, 0), 0.25f).OnComplete([self] {
        AutoHarvesterAI* ai = self.Get();
        VehicleEngine::AutoHarvesterBlade* bl = ai ? ai->blade.Get() : nullptr;
        if (!bl) return;
        bl->EnableBlade();
        bl->RunSaw();
        Tween::LocalRotate(bl->transform(), Vector3(0, -10, 0), 1.0f).SetId("BladeCutting").SetTarget(bl->transform());
    });
}

void AutoHarvesterAI::CuttingEvent(bool, bool treeCompleted) {
    if (!treeCompleted) return;
    Tween::KillId("BladeCutting");
    VehicleEngine::AutoHarvesterBlade* b = blade.Get();
    if (!b) return;
    b->DisableBlade();
    b->StopSaw();
    engine::Ref<AutoHarvesterAI> self(this);
    engine::Transform* arm = b->transform();
    Tween::LocalRotate(arm, Vector3(0, 40, 0), 0.35f).SetId("BladeRestore1").SetTarget(arm).OnComplete([self, arm] {
        Tween::LocalRotate(arm, Vector3(0, 0, 0), 0.65f)
            .SetId("BladeRestore2")
            .SetTarget(arm)
            .OnComplete([self] {
                // Rest may have cleared isTargetingTree during the second the arm takes to fold
                // back, and then no further tree is requested.
                AutoHarvesterAI* ai = self.Get();
                if (!ai || !ai->isTargetingTree) return;
                if (AutoHarvesterController* owner = AutoHarvesterController::Instance()) owner->OnTreeCutted();
            });
    });
}
