/*
 * Turns trigger contacts into cutting and animates the saw with tweens. While enabled, the blade
 * passes contacts from its trigger box to ContactTree with the controller's current cut time;
 * disabling it closes the open contacts and drops the subscription. The spin is separate from
 * this, so callers switch blade and saw individually. Tween ids end in the object's name, which
 * lets StopSaw find its own spin.
 */
#include "game/world/vehicles/AutoHarvesterBlade.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/AutoHarvesterController.h"

TY_REGISTER(VehicleEngine::AutoHarvesterBlade);

namespace VehicleEngine {
namespace {
const char* kRun = "SawRunRotate_";
const char* kSetSpeedInit = "SawSetSpeedInitRotate_";
const char* kSetSpeed = "SawSetSpeedRotate_";
const char* kStop = "SawStopRotate_";

// Read anew at each contact, so an upgrade or a new rental counts from the next contact on.
float ControllerCutTime() {
    if (AutoHarvesterController* c = AutoHarvesterController::Instance()) return c->CutTime();
    return RecordConfig().AutoCutTime;
}
}  // namespace

void AutoHarvesterBlade::Awake() {
    if (TriggerBox* box = triggerBox.Get())
        autoTriggerSub_ = box->OnTrigger.Subscribe(this, &AutoHarvesterBlade::BladeTriggerEvent);
}

void AutoHarvesterBlade::EnableBlade() {
    if (TriggerBox* box = triggerBox.Get()) {
        // Dropping the old subscription first keeps a repeated call from handling each contact
        // twice.
        box->OnTrigger.Unsubscribe(autoTriggerSub_);
        autoTriggerSub_ = box->OnTrigger.Subscribe(this, &AutoHarvesterBlade::BladeTriggerEvent);
    }
}

void AutoHarvesterBlade::DisableBlade() {
    // Iterates over a copy, because handling an exit may change the contact list during the loop.
    const auto contacts = contactedTreeColliders;
    for (const auto& c : contacts)
        if (engine::Collider* col = c.Get()) BladeTriggerEvent(false, col);
    if (TriggerBox* box = triggerBox.Get()) box->OnTrigger.Unsubscribe(autoTriggerSub_);
    autoTriggerSub_ = 0;
}

void AutoHarvesterBlade::BladeTriggerEvent(bool enter, engine::Collider* other) {
    ContactTree(enter, other, ControllerCutTime(), true);
}

// Each loop adds another 180 degrees to where the last one ended, so the motion never jumps back.
// A halfTurn of 0.1 gives five full turns a second; the lower bound of 0.01 keeps the duration
// above zero.
void AutoHarvesterBlade::Spin(const std::string& prefix, float halfTurn) {
    engine::Transform* s = saw.Get();
    if (!s) return;
    engine::Tween::LocalRotate(s, s->localEulerAngles() + engine::Vector3(0, 180, 0), std::max(0.01f, halfTurn),
                               engine::RotateMode::FullTurns)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetId(prefix + gameObject()->name())
        .SetTarget(s);
}

void AutoHarvesterBlade::RunSaw() {
    // A second call would otherwise lay another endless tween over the first.
    if (running) return;
    running = true;
    Spin(kRun, 0.1f);
}

void AutoHarvesterBlade::StopSaw() {
    running = false;
    const std::string n = gameObject()->name();
    // The stop tween's own id is included, so a repeated stop replaces the earlier return to zero.
    for (const char* id : {kRun, kSetSpeedInit, kSetSpeed, kStop}) engine::Tween::KillId(id + n);
    if (engine::Transform* s = saw.Get())
        engine::Tween::LocalRotate(s, engine::Vector3(0, 0, 0), 0.3f).SetId(kStop + n).SetTarget(s);
}

void AutoHarvesterBlade::SetSawSpinSpeed(float speed) {
    // The bare ids, without the name, as the saw's own spin names them elsewhere.
    for (const char* id : {"SawRunRotate", "SawSetSpeedInitRotate", "SawSetSpeedRotate", "SawStopRotate"})
        engine::Tween::KillId(id);
    const std::string n = gameObject()->name();
    engine::Transform* s = saw.Get();
    if (!s) return;
    engine::Tween::LocalRotate(s, engine::Vector3(0, 0, 0), 0.3f).SetId(kSetSpeedInit + n).SetTarget(s);
    Spin(kSetSpeed, speed);
}

void AutoHarvesterBlade::Destroyed() {
    if (engine::Transform* s = saw.Get()) engine::Tween::Kill(s);
}

}  // namespace VehicleEngine
