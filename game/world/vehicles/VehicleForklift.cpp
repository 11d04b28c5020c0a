/*
 * Runs the forklifts that carry pieces to a machine and drive back. Upgrades set speed, energy and
 * capacity; AddResource fills the fork, Unload sends pieces to the target machine one by one, and
 * the resaw forklift's Return drives the route backwards and raises OnDeliveryCompleted. The list
 * of pieces, the units booked on the stack grid, each piece's collider and its order subscription
 * must change together, whichever way a piece comes or goes. Tween callbacks hold Refs and test
 * them, because a piece, machine or forklift can be gone before a tween ends.
 */
#include "game/world/vehicles/VehicleForklift.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/mill/machines/Machine.h"
#include "game/progression/tutorial/TutorialManager.h"

TY_REGISTER(VehicleEngine::VehicleForklift);
TY_REGISTER(VehicleEngine::VehicleResawForklift);

using engine::Tween;
using engine::Vector3;

namespace VehicleEngine {

namespace {
const GameConfig* Config() {
    DataManager* dm = DataManager::Instance();
    return dm ? dm->Config() : nullptr;
}
}  // namespace

// Shared by Drive and the resaw forklift's Return, so both trips follow their points with the same
// kind of curve.
engine::PathOptions RouteDrive::Options() {
    engine::PathOptions o;
    o.type = engine::PathType::CatmullRom;
    o.mode = engine::PathMode::Full3D;
    o.resolution = 10;
    o.lookAhead = 0.1f;
    return o;
}

// Skips missing transforms. A route with fewer than two usable points comes back empty, so callers
// need only one test for an undrivable route.
std::vector<Vector3> RouteDrive::Points(const std::vector<engine::Transform*>& route) {
    std::vector<Vector3> out;
    for (engine::Transform* t : route)
        if (t) out.push_back(t->position());
    if (out.size() < 2) out.clear();
    return out;
}

// Straight distance between the two ends, not the length of the route. For (0,0,0), (3,0,0),
// (3,0,4) it is 5 although the legs add up to 7; a duration of 5 / speed is then spent on the
// whole curve.
float RouteDrive::Chord(const std::vector<Vector3>& points) {
    return points.size() < 2 ? 0.0f : glm::distance(points.front(), points.back());
}

void RouteDrive::Drive(engine::Transform* mover, std::vector<Vector3> points, float duration,
                       std::function<void(int)> onWaypoint, std::function<void()> onUpdate,
                       std::function<void()> onComplete) {
    // With nothing to drive, onComplete runs at once, inside this call, so a caller waiting for
    // the end of the trip is not left hanging.
    if (!mover || points.size() < 2) {
        if (onComplete) onComplete();
        return;
    }
    // Copied out first, because the lambda's capture below moves points away.
    const Vector3 second = points[1];
    engine::Ref<engine::Transform> ref(mover);
    // Both steps target the mover, so pausing its tweens stops the drive wherever it is.
    Tween::LookAt(mover, second, kTurnTime).SetTarget(mover).OnComplete(
        [ref, points = std::move(points), duration, onWaypoint, onUpdate, onComplete]() mutable {
            engine::Transform* t = ref.Get();
            // If the mover is destroyed during the turn, the drive ends here and onComplete is not
            // called.
            if (!t) return;
            auto path = Tween::Path(t, std::move(points), duration, Options()).SetEase(engine::Ease::Linear).SetTarget(t);
            if (onWaypoint) path.OnWaypointChange(onWaypoint);
            if (onUpdate) path.OnUpdate(onUpdate);
            path.OnComplete([onComplete] {
                if (onComplete) onComplete();
            });
        });
}

// Level 1 is the configured base and each further level adds inc once. Without a DataManager the
// base counts as 0.
float VehicleForklift::SpeedAt(int level, float inc) {
    const GameConfig* c = Config();
    return (c ? c->ForkliftBaseSpeed : 0.0f) + inc * static_cast<float>(level - 1);
}

float VehicleForklift::EnergyAt(int level, float inc) {
    const GameConfig* c = Config();
    return (c ? c->ForkliftMaxEnergy : 0.0f) + inc * static_cast<float>(level - 1);
}

// The bonus is cut to whole places after multiplying, not per level: inc 1.5 gives 1 extra at
// level 2, 3 at level 3 and 4 at level 4.
int VehicleForklift::CapacityAt(int level, float inc) {
    const GameConfig* c = Config();
    return (c ? c->ForkliftCapacity : 0) + static_cast<int>(std::trunc(static_cast<float>(level - 1) * inc));
}

void VehicleForklift::Awake() {
    resources.clear();
    // Remembered before any drive turns the body; ResetRotation returns to it.
    _defaultRotation = transform()->rotation();
    _vehicleUpgrade = GetComponent<VehicleUpgrade>();
    if (VehicleUpgrade* u = _vehicleUpgrade.Get()) u->OnUpgraded.Subscribe(this, &VehicleForklift::HandleUpgrade);
    if (const GameConfig* c = Config()) {
        CurrentCapacity = c->ForkliftCapacity;
        CurrentSpeed = c->ForkliftBaseSpeed;
        CurrentEnergy = c->ForkliftMaxEnergy;
    }
    if (!stackController) stackController = GetComponentInChildren<StackController>(true);
    if (!tires) tires = GetComponentInChildren<VehicleTires>(true);
    if (frontWheels.empty())
        if (VehicleTires* t = tires.Get()) frontWheels = t->frontWheels;
}

void VehicleResawForklift::Awake() {
    VehicleForklift::Awake();
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent("ResawForkliftBought");
}

// Sets the value outright from base and level, so applying the same upgrade twice is harmless.
// With ownStack false a capacity change updates only the number and leaves the stack grid alone.
void VehicleForklift::Apply(UpgradeType type, int level, float inc, bool ownStack) {
    switch (type) {
        case UpgradeType::ForkliftSpeed:
            CurrentSpeed = SpeedAt(level, inc);
            break;
        case UpgradeType::ForkliftEnergy:
            CurrentEnergy = EnergyAt(level, inc);
            break;
        case UpgradeType::ForkliftCapacity:
            CurrentCapacity = CapacityAt(level, inc);
            if (ownStack)
                if (StackController* s = stackController.Get()) s->SetCapacity(CurrentCapacity);
            break;
        default:
            break;
    }
}

void VehicleForklift::Start() { ApplyUpgrades(); }

void VehicleForklift::ApplyUpgrades() {
    VehicleUpgrade* u = _vehicleUpgrade.Get();
    if (!u) return;
    for (const auto& e : u->Events)
        if (e && e->stats) Apply(e->stats->Type, e->CurrentLevel(), e->stats->AmountOfIncrease, true);
}

// An upgrade bought on one forklift sets the same value on every forklift found in the scene. Only
// this one resizes its grid, and it does so after the loop, once Apply has renewed
// CurrentCapacity.
void VehicleForklift::HandleUpgrade(VehicleUpgrade::UpgradeEvent* event) {
    if (!event || !event->stats || !event->IsVisualUpgradeTime()) return;
    const UpgradeType type = event->stats->Type;
    const int level = event->CurrentLevel();
    const float inc = event->stats->AmountOfIncrease;
    if (auto* e = engine::Engine::TryCurrent())
        for (VehicleForklift* f : e->FindObjectsOfType<VehicleForklift>(true)) f->Apply(type, level, inc, false);
    if (type == UpgradeType::ForkliftCapacity)
        if (StackController* s = stackController.Get()) s->SetCapacity(CurrentCapacity);
}

void VehicleForklift::Update() {
    if (moving_ && hasEnergy_)
        if (VehicleTires* t = tires.Get()) t->Move(CurrentSpeed);
}

// Does nothing for a null or already carried piece, or when no slot fits. No result is returned,
// so a caller that needs to know must look at resources.
void VehicleForklift::AddResource(Resource* resource) {
    if (!resource) return;
    for (const auto& r : resources)
        if (r.Get() == resource) return;
    StackController* stack = stackController.Get();
    if (!stack) return;
    StackController::Point slot = stack->GetPoint(resource->Size(), false);
    if (!slot) return;
    // Asked before anything is booked: if the piece refuses, the list and the grid are still
    // unchanged.
    if (!resource->Collect(slot->Position, Vector3(0, 0, 0), stack->transform(), VehicleType::Forklift, false)) return;
    resources.emplace_back(resource);
    slot->Add(resource->Size());
    // Nothing touches a carried piece, and a moving collider costs a physics sync every frame.
    resource->ToggleCollider(false);
    resource->OnAddedToOrder.Subscribe(this, &VehicleForklift::HandleAddedToOrder);
}

// An order can claim any carried piece, not just the last, so it is searched for. A piece no
// longer listed returns early, which keeps its units from being freed twice.
void VehicleForklift::HandleAddedToOrder(Resource* piece) {
    auto it = std::find_if(resources.begin(), resources.end(), [piece](const engine::Ref<Resource>& r) { return r.Get() == piece; });
    if (it == resources.end()) return;
    piece->OnAddedToOrder.UnsubscribeAll(this);
    piece->ToggleCollider(true);
    resources.erase(it);
    // The pieces above keep their places; the fork only books the units.
    if (StackController* stack = stackController.Get())
        if (StackController::Point p = stack->FindPoint(false)) p->Remove(piece->Size());
}

// Undoes AddResource for the newest piece: frees its units, unlists it, ends the subscription and
// turns the collider back on. Once it is taken, an order claiming the piece no longer reaches this
// forklift. Returns null when nothing is carried.
Resource* VehicleForklift::TakeLast() {
    while (!resources.empty() && !resources.back()) resources.pop_back();
    if (resources.empty()) return nullptr;
    Resource* piece = resources.back().Get();
    if (StackController* stack = stackController.Get())
        if (StackController::Point p = stack->FindPoint(false)) p->Remove(piece->Size());
    resources.pop_back();
    piece->OnAddedToOrder.UnsubscribeAll(this);
    piece->ToggleCollider(true);
    return piece;
}

bool VehicleForklift::Drop(engine::Transform* point, Resource::Callback callback) {
    while (!resources.empty() && !resources.back()) resources.pop_back();
    if (resources.empty()) return false;
    Resource* piece = resources.back().Get();
    piece->Use(point, std::move(callback), nullptr);
    TakeLast();
    return true;
}

// The callback also runs when the target is gone or full, so pieces may still be on the fork when
// it is called.
void VehicleForklift::DropResource(std::function<void()> OnStackCleared) { StartRoutine(Unload(std::move(OnStackCleared))); }

engine::Routine VehicleForklift::Unload(std::function<void()> onCleared) {
    for (;;) {
        // Read again for each piece, so a target replaced or destroyed during the wait is noticed
        // before the next one leaves.
        MachineSystem::Machine* target = targetMachine.Get();
        while (!resources.empty() && !resources.back()) resources.pop_back();
        if (resources.empty()) break;
        Resource* piece = resources.back().Get();
        if (!target || !target->CanReceive(piece->Type())) {
            engine::Log::Info("Forklift '{}': target machine gone or full, driving back with {} pieces", id,
                              resources.size());
            break;
        }
        engine::Transform* at = target->DropPoint() ? target->DropPoint() : target->transform();
        // Taken off the fork before the jump starts, so the next round picks a different piece.
        TakeLast();
        // The books move on landing, in one step: off the source's outputs, onto the target's inputs.
        engine::Ref<Resource> ref(piece);
        engine::Ref<MachineSystem::Machine> to(target);
        engine::Ref<VehicleForklift> self(this);
        engine::Transform* t = piece->transform();
        // Detached from the fork, so the forklift's own movement does not drag the piece along
        // during the jump.
        t->SetParent(nullptr, true);
        Tween::Rotate(t, at->rotation(), 0.3f);
        Tween::Jump(t, at->position(), 2, 1, 0.3f).OnComplete([ref, to, self] {
            Resource* p = ref.Get();
            // TakeLast ended the order subscription, so this test is the only way to learn here
            // that an order claimed the piece in flight.
            if (!p || p->IsCompleted()) return;  // an order took it on the way
            MachineSystem::Machine* m = to.Get();
            // CanReceive was asked at take-off, but the machine may have filled since; AddResource
            // on landing has the final say.
            if (m && m->AddResource(p)) return;
            // The target went or filled during the jump: back onto the fork for the next trip.
            if (VehicleForklift* f = self.Get()) f->Reload(p);
        });
        co_await engine::WaitForSeconds(kUnloadInterval);
    }
    // Reached one interval after the last piece left. It does not wait for landings, so a rejected
    // piece can come back to the fork after this call.
    if (onCleared) onCleared();
}

// Books the piece again by hand, with the same list, grid, collider and subscription steps as
// AddResource but without Collect. It goes to the back of the list and is therefore the next to be
// unloaded.
void VehicleForklift::Reload(Resource* piece) {
    StackController* stack = stackController.Get();
    StackController::Point slot = stack ? stack->GetPoint(piece->Size(), true) : nullptr;
    if (!slot) {
        engine::Log::Warning("Forklift '{}': no slot to take a piece back; it stays where it landed", id);
        return;
    }
    piece->transform()->SetParent(stack->transform(), true);
    Tween::LocalMove(piece->transform(), slot->Position, 0.2f);
    slot->Add(piece->Size());
    resources.emplace_back(piece);
    piece->ToggleCollider(false);
    piece->OnAddedToOrder.Subscribe(this, &VehicleForklift::HandleAddedToOrder);
}

MachineSystem::Machine* VehicleForklift::TargetMachine() const { return targetMachine.Get(); }

void VehicleForklift::SetTargetMachine(MachineSystem::Machine* machine) { targetMachine = machine; }

// Distance 12 at speed 3 takes 4 seconds. Zero, negative, infinite and NaN speeds give 0, so no
// infinite or NaN duration reaches a tween; the finite test is what catches NaN.
float VehicleForklift::GetTravelDuration(float distance) const {
    if (CurrentSpeed <= 0 || !std::isfinite(CurrentSpeed)) {
        engine::Log::Warning("Forklift '{}': speed {} is not usable; the drive takes no time", id, CurrentSpeed);
        return 0.0f;
    }
    return distance / CurrentSpeed;
}

void VehicleForklift::TurnWheels() {
    for (auto& w : frontWheels)
        if (engine::Transform* t = w.Get()) {
            // Ends tweens still running on the wheel, so two rotations do not pull against each
            // other.
            Tween::Kill(t);
            Tween::LocalRotate(t, Vector3(0, 180, 0), 0.1f);
        }
}

void VehicleForklift::ResetRotation() { Tween::Rotate(transform(), _defaultRotation, 0.2f); }

void VehicleResawForklift::Return(const std::vector<engine::Ref<engine::Transform>>& path) {
    std::vector<engine::Transform*> points;
    for (const auto& r : path) points.push_back(r.Get());
    Return(points);
}

void VehicleResawForklift::Return(const std::vector<engine::Transform*>& returnPath) {
    // A second call during a return trip is ignored; finish clears the flag.
    if (_returning) return;
    _returning = true;
    SetMoving(true);
    std::vector<Vector3> points = RouteDrive::Points(returnPath);
    const float distance = RouteDrive::Chord(points);
    // The chord was measured before this, but it is the same in both directions.
    std::reverse(points.begin(), points.end());
    // It faces the route's second point first, then drives it from the far end back.
    const Vector3 face = points.size() >= 2 ? points[points.size() - 2] : transform()->position();
    engine::Ref<VehicleResawForklift> self(this);
    const float duration = GetTravelDuration(distance);
    auto finish = [self] {
        VehicleResawForklift* f = self.Get();
        if (!f) return;
        f->SetMoving(false);
        f->delivering = false;
        f->_returning = false;
        f->ResetRotation();
        // Raised last, with the flags already cleared, so a listener can start the next trip from
        // inside the event.
        f->OnDeliveryCompleted.Raise();
    };
    if (points.empty()) {
        engine::Log::Warning("Forklift '{}': a return route needs two points; the trip ends here", id);
        // Ends the trip inside this call, so OnDeliveryCompleted is raised before Return comes
        // back to its caller.
        finish();
        return;
    }
    Tween::LookAt(transform(), face, RouteDrive::kTurnTime).SetTarget(transform()).OnComplete([self, points, duration, finish] {
        VehicleResawForklift* f = self.Get();
        if (!f) return;
        Tween::Path(f->transform(), points, duration, RouteDrive::Options())
            .SetEase(engine::Ease::Linear)
            .SetTarget(f->transform())
            .OnWaypointChange([self](int i) {
                // Counts along the reversed points, so the index grows from the far end towards
                // the start of the route.
                if (VehicleResawForklift* r = self.Get()) r->pathWaypointIndex = i;
            })
            .OnComplete(finish);
    });
}

}  // namespace VehicleEngine
