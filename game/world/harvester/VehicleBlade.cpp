/*
 * Turns trigger contacts with trunks into cutting and heating, and animates the disc to match. A
 * contact goes from the trigger box to ContactTree, which starts or pauses the cut on the tree and
 * raises OnCutting; while the cut runs, LateUpdate raises OnUsed with the frame time. The
 * harvester's repair and power state decides between the normal and the broken look. Run and Stop
 * bracket a spell of sawing, and glow values are ignored outside it. The boomerang blade adds a
 * loop of two chained tweens that moves the disc out and home again.
 */
#include "game/world/harvester/VehicleBlade.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/world/forest/TreeController.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(VehicleEngine::VehicleBlade);
TY_REGISTER(VehicleEngine::VehicleBladeBoomerang);
TY_REGISTER(VehicleEngine::VehicleSlicer);

namespace VehicleEngine {
namespace {
AudioItem* Sound(const char* name) {
    AudioManager* audio = AudioManager::Instance();
    return audio ? audio->GetItem(name) : nullptr;
}
void ShowObject(engine::GameObject* go, bool value) {
    if (go) go->SetActive(value);
}
const char* kRun = "SawRunRotate_";
const char* kSetSpeed = "SawSetSpeedRotate_";
const char* kStopSpin = "SawStopRotate_";
}  // namespace

VehicleHarvester* VehicleBlade::Harvester() const { return harvester.Get(); }

void VehicleBlade::Awake() {
    if (TriggerBox* box = triggerBox.Get())
        triggerSub_ = box->OnTrigger.Subscribe(this, &VehicleBlade::TriggerEvent);
}

// A running power hides the breakage from spin, smoke and glow. The models do not use this test:
// SetHarvester and Enable pass ShowModels the bare repair need.
bool VehicleBlade::BrokenLook() const {
    const VehicleHarvester* h = harvester.Get();
    return h && h->IsRepairNeed() && !h->IsPower();
}

void VehicleBlade::ShowModels(bool broken) {
    ShowObject(sawVisual.Get(), !broken);
    if (engine::Renderer* r = sawGlowMesh.Get()) r->gameObject()->SetActive(!broken);
    if (engine::Renderer* r = brokenGlowMesh.Get()) r->gameObject()->SetActive(broken);
}

void VehicleBlade::SetHarvester(VehicleHarvester* h) {
    // The subscription id belongs to the event of the harvester it was made on, so that harvester
    // is remembered in repairFrom_ and released first. With null the blade ends up detached and
    // its models stay as they are.
    if (VehicleHarvester* old = repairFrom_.Get()) old->OnRepaired.Unsubscribe(repairSub_);
    harvester = h;
    repairFrom_ = h;
    repairSub_ = h ? h->OnRepaired.Subscribe(this, &VehicleBlade::RepairEvent) : 0;
    if (h) ShowModels(h->IsRepairNeed());
}

void VehicleBlade::Enable() {
    if (VehicleHarvester* h = harvester.Get()) ShowModels(h->IsRepairNeed());
    if (TriggerBox* box = triggerBox.Get()) {
        // Awake may have subscribed already; without this, each contact would be handled twice.
        box->OnTrigger.Unsubscribe(triggerSub_);
        triggerSub_ = box->OnTrigger.Subscribe(this, &VehicleBlade::TriggerEvent);
    }
}

void VehicleBlade::Disable() {
    // Works on a copy, because the leave sent for each collider erases it from
    // contactedTreeColliders and would invalidate the loop.
    const auto contacts = contactedTreeColliders;
    for (const auto& c : contacts)
        if (engine::Collider* col = c.Get()) TriggerEvent(false, col);
    if (TriggerBox* box = triggerBox.Get()) box->OnTrigger.Unsubscribe(triggerSub_);
    triggerSub_ = 0;
}

void VehicleBlade::SetGlowColor(float alpha) {
    if (engine::Renderer* r = sawGlowMesh.Get(); r && r->materialCount() > 0)
        r->SetMaterialColor(0, engine::Color(1, 0, 0, alpha));
}

void VehicleBlade::SetSmoke(bool on) {
    engine::ParticleSystem* fx = smokeEffect.Get();
    if (!fx) return;
    if (on && !fx->isPlaying()) fx->Play();
    if (!on && fx->isPlaying()) fx->Stop();
}

// The ids are built from the object's name, so the name must stay the same between StartSpin and
// this call, or the endless tween can no longer be found.
void VehicleBlade::KillSpin() {
    const std::string n = gameObject()->name();
    engine::Tween::KillId(kRun + n);
    engine::Tween::KillId(kSetSpeed + n);
    engine::Tween::KillId(kStopSpin + n);
}

// halfTurn is the time for 180 degrees: 0.1 gives five turns a second, 3.0 one turn in six
// seconds. Incremental looping starts each half turn where the last one ended, so the disc does
// not jump back, and the floor of 0.01 covers a zero or negative time.
void VehicleBlade::StartSpin(const std::string& prefix, float halfTurn) {
    engine::Transform* s = saw.Get();
    if (!s) return;
    const engine::Vector3 e = s->localEulerAngles();
    engine::Tween::LocalRotate(s, e + engine::Vector3(0, 180, 0), std::max(0.01f, halfTurn),
                               engine::RotateMode::FullTurns)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(engine::UpdateType::Fixed)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetId(prefix + gameObject()->name())
        .SetTarget(s);
}

// Does nothing when already running, so a change of look takes effect through SetSawSpeed or after
// a Stop. A broken blade starts with smoke, a strong glow and the slow spin.
void VehicleBlade::Run() {
    if (running) return;
    running = true;
    if (AudioItem* a = Sound("Saw")) a->Play();
    std::string prefix = kRun;
    float halfTurn = 0.1f;
    if (BrokenLook()) {
        SetSmoke(true);
        SetGlowColor(0.75f);
        prefix = kSetSpeed;
        halfTurn = 3.0f;
    }
    StartSpin(prefix, halfTurn);
}

// Takes seconds per half turn, so a smaller value spins faster. The old spin is killed first
// because two endless rotations would work on the same disc; a broken look overrides whatever was
// asked for.
void VehicleBlade::SetSawSpeed(float t) {
    KillSpin();
    if (BrokenLook()) t = 3.0f;
    StartSpin(kSetSpeed, t);
}

void VehicleBlade::Stop() {
    // Cleared before the glow is put out, so a later SetGlow is ignored and cannot light the blade
    // again.
    running = false;
    KillSpin();
    if (AudioItem* a = Sound("Saw")) a->Stop(0.5f);
    SetSmoke(false);
    SetGlowColor(0.0f);
}

void VehicleBlade::SetGlow(float value, float maxValue) {
    if (!running) return;
    if (BrokenLook()) {
        SetSmoke(true);
        SetGlowColor(0.75f);
        return;
    }
    if (maxValue <= 0) {
        engine::Log::Warning("VehicleBlade {}: glow with no durability", gameObject()->name());
        return;
    }
    // The share of heat is used directly as the glow's alpha: 6 of 10 gives 0.6 and smoke, 4 of 10
    // gives 0.4 and no smoke. The check above keeps a maximum of zero out of the division.
    const float share = value / maxValue;
    if (sawGlowMesh) SetGlowColor(share);
    SetSmoke(share >= 0.5f);
}

void VehicleBlade::ClearGlow() {
    // A broken blade keeps its glow and smoke when the heat is cleared.
    if (BrokenLook()) return;
    if (engine::Renderer* r = sawGlowMesh.Get()) engine::Tween::Kill(r);
    SetGlowColor(0.0f);
    SetSmoke(false);
}

void VehicleBlade::Used(float amount) {
    // Marks the frame as heated, so LateUpdate does not add the same frame a second time.
    lastUsedFrame_ = engine::Time::frameCount();
    OnUsed.Raise(amount);
}

void VehicleBlade::RepairEvent(bool broken) { ShowModels(broken); }

void VehicleBlade::Destroyed() {
    if (engine::Transform* s = saw.Get()) engine::Tween::Kill(s);
    KillSpin();
    if (engine::Renderer* r = sawGlowMesh.Get()) engine::Tween::Kill(r);
}

void VehicleBlade::OnDisable() { Destroyed(); }

// Counts a tree only while it is cutting and names this blade's transform as its current one; a
// trunk claimed by another blade gives null and adds no heat here.
TreeSystem::TreeController* VehicleBlade::WorkedTree(engine::Collider* c) const {
    auto* tree = c ? c->GetComponentInParent<TreeSystem::TreeController>(true) : nullptr;
    if (!tree || !tree->cutting || tree->currentBlade.Get() != transform()) return nullptr;
    return tree;
}

void VehicleBlade::TriggerEvent(bool enter, engine::Collider* other) {
    ContactTree(enter, other, RecordConfig().CuttingTime, false);
}

void VehicleBlade::ContactTree(bool enter, engine::Collider* other, float cutTime, bool automation) {
    if (!other || !other->CompareTag("Tree")) return;
    auto* tree = other->GetComponentInParent<TreeSystem::TreeController>(true);
    // A completed tree is turned away for leaves too, which is why the callback below has to clean
    // the list.
    if (!tree || tree->Completed || !tree->IsUsed()) return;
    if (enter) {
        contactedTreeColliders.emplace_back(other);
        // The tree keeps this callback until the trunk falls, when the blade may already have been
        // replaced, so both sides are held as Refs and not as raw pointers.
        engine::Ref<VehicleBlade> self(this);
        engine::Ref<TreeSystem::TreeController> felled(tree);
        tree->Enter(
            transform(), cutTime,
            [self, felled] {
                VehicleBlade* b = self.Get();
                if (!b) return;
                // A felled trunk's leave is never taken; drop it here so the list does not grow.
                std::erase_if(b->contactedTreeColliders, [&felled](const engine::Ref<engine::Collider>& c) {
                    return !c || c->GetComponentInParent<TreeSystem::TreeController>(true) == felled.Get();
                });
                b->OnCutting.Raise(false, true);
            },
            automation);
    } else {
        std::erase_if(contactedTreeColliders,
                      [other](const engine::Ref<engine::Collider>& c) { return c.Get() == other; });
        tree->Exit();
        if (automation && tree->Completed) OnCutting.Raise(false, true);
    }
    // Listeners see (true, false) on entering and (false, false) on leaving early; a felled trunk
    // is reported separately as (false, true).
    OnCutting.Raise(enter, false);
}

void VehicleBlade::LateUpdate() {
    // The trunk in the saw runs its cut timer in its own update and hands the blade a Transform;
    // the heating of this frame follows from it here, unless the tree already passed it on.
    if (contactedTreeColliders.empty() || lastUsedFrame_ == engine::Time::frameCount()) return;
    VehicleHarvester* h = harvester.Get();
    if (!h || h->NotUsed()) return;
    PlayerController* player = PlayerController::Instance();
    VehiclePawn* pawn = player ? player->Pawn() : nullptr;
    // A pawn that stands still does not heat the saw, even with a trunk in contact.
    if (!pawn || pawn->Speed() <= 0) return;
    for (const auto& c : contactedTreeColliders)
        if (WorkedTree(c.Get())) {
            // Heat is counted in seconds of cutting: a frame of 0.02 s adds 0.02, and two trunks
            // at once still add 0.02.
            Used(engine::Time::deltaTime());
            break;  // one trunk at a time heats the saw
        }
}

// ---- boomerang

void VehicleBladeBoomerang::Start() {
    // The harvester must be set before this start, as this is the only place where the blade
    // subscribes to its powers.
    if (VehicleHarvester* h = harvester.Get())
        h->OnPowerUp.Subscribe(this, &VehicleBladeBoomerang::PowerUpEvent);
}

void VehicleBladeBoomerang::ResetThrow(bool ready) {
    const std::string n = gameObject()->name();
    // Both legs are killed before the disc is put home, since a leg still running would move it
    // away again.
    engine::Tween::KillId("SawInitial" + n);
    engine::Tween::KillId("SawComeback" + n);
    if (engine::Transform* s = saw.Get()) s->SetLocalPosition(originalSawPosLocal);
    reached = ready;
}

void VehicleBladeBoomerang::Update() {
    if (!reached) return;
    engine::Transform* s = saw.Get();
    if (!s) return;
    // Cleared before the throw starts, so the following frames do not start another. It is set
    // again only at the end of the way back, 0.6 + 0.5 = 1.1 s later, or by ResetThrow.
    reached = false;
    const std::string n = gameObject()->name();
    engine::Ref<VehicleBladeBoomerang> self(this);
    // Flies to x 0 and z 5 in local space and keeps the rest height, so the path stays level.
    engine::Tween::LocalMove(s, engine::Vector3(0, originalSawPosLocal.y, 5), 0.6f)
        .SetId("SawInitial" + n)
        .SetTarget(s)
        .OnComplete([self, n] {
            VehicleBladeBoomerang* b = self.Get();
            engine::Transform* st = b ? b->saw.Get() : nullptr;
            if (!st) return;
            engine::Tween::LocalMove(st, b->originalSawPosLocal, 0.5f)
                .SetEase(engine::Ease::InCirc)
                .SetId("SawComeback" + n)
                .SetTarget(st)
                .OnComplete([self] {
                    if (VehicleBladeBoomerang* bb = self.Get()) bb->reached = true;
                });
        });
}

void VehicleBladeBoomerang::PowerUpEvent(PowerEvent& event, bool, bool) {
    // Any other power parks the disc at home with reached false, and Update then stays idle. The
    // boomerang power also starts from home, but ready to throw.
    ResetThrow(event.Type == PowerType::Boomerang);
}

// ---- slicer

void VehicleSlicer::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Branch")) return;
    // The collider may sit on a child of the branch, so the search goes up through the parents; a
    // tagged object without a Branch is ignored.
    if (auto* branch = other->GetComponentInParent<TreeSystem::Branch>(true)) branch->Release();
}

}  // namespace VehicleEngine
