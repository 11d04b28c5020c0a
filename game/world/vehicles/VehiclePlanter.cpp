/*
 * Drives the planting vehicle and its drum. Input goes through Move to the VehicleController,
 * whose resulting speed and turn are then passed on to the tires, while the engine sound follows
 * the raw input. OnUsed and OnStop bracket a planting session by switching the drum's Rotator on
 * and off. PlanterController reacts to the spots the drum touches, but only while the changer
 * point reports the planter in use.
 */
#include "game/world/vehicles/VehiclePlanter.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Timer.h"
#include "game/world/forest/PlantableForest.h"
#include "game/world/vehicles/EngineSound.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"

TY_REGISTER(Rotator);
TY_REGISTER(PlanterController);

void Rotator::Update() {
    const float len = glm::length(axis);
    // A zero axis has no direction and would divide by zero below.
    if (len <= 0) return;
    engine::Transform* t = transform();
    // The step scales with frame time: 360 degrees per second over a 0.02 s frame gives 7.2
    // degrees.
    const engine::Quaternion step =
        glm::angleAxis(glm::radians(speed * engine::Time::deltaTime()), axis / len);
    // Multiplying on the right turns about the object's own axis, whatever its current rotation.
    t->SetLocalRotation(t->localRotation() * step);
}

namespace VehicleEngine {

TY_REGISTER(VehiclePlanter);

void VehiclePlanter::Awake() {
    type = VehicleType::Planter;
    controller = GetComponent<VehicleController>();
    tires = GetComponentInChildren<VehicleTires>(true);
    source = GetComponentInChildren<engine::AudioSource>(true);
    anim = GetComponentInChildren<engine::Animator>(true);
    if (!rotator) rotator = GetComponentInChildren<Rotator>(true);
    if (Rotator* r = rotator.Get()) r->SetEnabled(false);
    startPosition = transform()->position();
}

float VehiclePlanter::Speed() const {
    const VehicleController* c = controller.Get();
    return c ? c->Speed() : 0.0f;
}

void VehiclePlanter::Move(engine::Vector2 move) {
    VehicleController* c = controller.Get();
    if (!c) return;
    c->Move(move);
    // Compares the squared length, so input shorter than 0.00001 counts as none: the wheels
    // straighten but still roll at the controller's speed.
    const bool noInput = glm::dot(move, move) < 1e-10f;
    if (VehicleTires* t = tires.Get()) {
        t->Move(c->Speed());
        t->Turn(noInput ? 0.0f : c->TurnAmount());
    }
    FollowEngineSound(source.Get(), move);
}

void VehiclePlanter::Stop() {
    if (engine::Animator* a = anim.Get()) a->SetBool("Moving", false);
}

void VehiclePlanter::OnUsed() {
    if (Rotator* r = rotator.Get()) r->SetEnabled(true);
}

void VehiclePlanter::OnStop() {
    FadeOutEngineSound(source.Get());
    if (VehicleTires* t = tires.Get()) t->Reset();
    if (Rotator* r = rotator.Get()) r->SetEnabled(false);
}

// Driving is held and the tires are hidden before the jump to the start position; the timer brings
// both back one second later.
void VehiclePlanter::ResetVehicle() {
    PlayerController* player = PlayerController::Instance();
    if (player) player->Move(false);
    if (VehicleTires* t = tires.Get()) t->gameObject()->SetActive(false);
    transform()->SetPosition(startPosition);
    transform()->SetRotation(engine::math::Identity());
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->Timer()) return;
    gm->Timer()->Add(
        this,
        [this] {
            if (VehicleTires* t = tires.Get()) t->gameObject()->SetActive(true);
            if (PlayerController* p = PlayerController::Instance()) p->Move(true);
        },
        1.0f);
}

}  // namespace VehicleEngine

void PlanterController::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag(kTargetTag)) return;
    VehiclePlanterChangerPoint* point = VehiclePlanterChangerPoint::Instance();
    if (!point || !point->isUsingPlanter) return;
    if (auto* area = other->GetComponent<TreeSystem::PlantArea>())
        area->StartPlanting(plantSpawnPosition.Get(), rotatingPart.Get(), kPlantDelay);
}
