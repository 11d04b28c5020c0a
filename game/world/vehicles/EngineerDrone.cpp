/*
 * Runs the drone as a polled state machine. Once deliveries are done, the controller finds the AI
 * among its children and starts it; from then on CheckWorkState chooses between collecting,
 * unloading and resting. Flights are tweens whose arrival starts a routine, and the routine does
 * the lifting or dropping. The two trying flags tell the poll that a step is under way, while the
 * stack's filled points and noRoom_ decide whether to lift more or unload. A lifted log enters
 * `resources` and leaves the inventory, and Drop reverses both.
 */
#include "game/world/vehicles/EngineerDrone.h"

#include <glm/glm.hpp>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/DataManager.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/mill/orders/DeliveryReady.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/MagnetStackPositionController.h"
#include "game/world/items/Resource.h"

TY_REGISTER(DroneFanRotator);
TY_REGISTER(EngineerDroneController);
TY_REGISTER(EngineerDroneAI);

using engine::Tween;
using engine::Vector3;

namespace {
TreeSystem::Forest* CurrentForest() {
    ForestManager* manager = ForestManager::Instance();
    return manager ? manager->CurrentForest() : nullptr;
}
// The forest's first log that still exists, and how many do.
Resource* FirstLog(int* count) {
    Resource* first = nullptr;
    int n = 0;
    if (const TreeSystem::Forest* forest = CurrentForest())
        for (const auto& ref : forest->LogsInForest())
            if (Resource* r = ref.Get()) {
                if (!first) first = r;
                ++n;
            }
    if (count) *count = n;
    return first;
}
InventorySystem::InventoryManager* Inventory() { return InventorySystem::InventoryManager::Instance(); }
}  // namespace

// Scaling by the frame time keeps the spin independent of frame rate: at 1440 degrees per second,
// a frame of 1/60 second turns the fan 24 degrees.
void DroneFanRotator::Update() {
    engine::Transform* t = transform();
    t->SetLocalEulerAngles(t->localEulerAngles() + Vector3(0, speed * engine::Time::deltaTime(), 0));
}

// ---- controller

void EngineerDroneController::Awake() {
    // Fetched as every record is; the permanent drone keeps nothing in it.
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<EngineerDrone_Data>(EngineerDrone_Data::kId);
}

void EngineerDroneController::Start() {
    orders::WhenDeliveryDone(this, [this] { HandleAssetLoaded(false); });
}

// The flag is set before Init runs, so repeated calls do nothing, even when Init found no AI.
void EngineerDroneController::HandleAssetLoaded(bool loading) {
    if (initialized || loading) return;
    initialized = true;
    Init();
}

void EngineerDroneController::Init() {
    engineerDroneAI = GetComponentInChildren<EngineerDroneAI>(true);
    EngineerDroneAI* ai = engineerDroneAI.Get();
    if (!ai) {
        engine::Log::Error("EngineerDroneController '{}': no EngineerDroneAI among its children", gameObject()->name());
        return;
    }
    // The AI needs its owner before StartWorking, which reads the rest point through it.
    ai->Init(this);
    ActivatePermanentDrone();
}

void EngineerDroneController::ActivatePermanentDrone() {
    // The event and the AI's start happen on the first call; a repeat just marks the drone
    // permanent and hides the label again.
    if (!isWorking) {
        isWorking = true;
        if (engine::ParticleSystem* fx = greenHighlight.Get()) fx->Stop();
        OnEngineerDroneWorkingChanged.Raise(true);
        if (EngineerDroneAI* ai = engineerDroneAI.Get()) ai->StartWorking();
    }
    isPermanent = true;
    if (engine::TextMesh* label = remainingTimeText.Get()) label->gameObject()->SetActive(false);
}

// ---- drone

float EngineerDroneAI::CollectSpeed() {
    const float speed = ABParameters::DRONE_SPEED;
    // FlyTo divides by this speed, so zero would give an endless flight and a negative value a
    // negative duration. NaN fails this test too and ends at the fallback; the warning is logged
    // once.
    if (speed > 0) return speed;
    static bool told = false;
    if (!told) {
        told = true;
        engine::Log::Warning("EngineerDroneAI: DRONE_SPEED {} is not above zero; flying at {}", speed, kLeastSpeed);
    }
    return kLeastSpeed;
}

// With a rest height of 4, a log at (10, 0, 20) gives (10, 4, 17). DropPoint mirrors this on z:
// the same spot gives (10, 4, 23).
Vector3 EngineerDroneAI::HoverPoint(const Vector3& log, float restHeight) {
    return {log.x, log.y + restHeight, log.z - kHoverOffset};
}

Vector3 EngineerDroneAI::DropPoint(const Vector3& spot, float restHeight) {
    return {spot.x, spot.y + restHeight, spot.z + kHoverOffset};
}

void EngineerDroneAI::Init(EngineerDroneController* owner) {
    engineerDroneController = owner;
    fans.clear();
    for (DroneFanRotator* fan : gameObject()->GetComponentsInChildren<DroneFanRotator>(true)) fans.emplace_back(fan);
}

float EngineerDroneAI::RestHeight() const {
    const EngineerDroneController* owner = engineerDroneController.Get();
    const engine::Transform* rest = owner ? owner->RestPoint() : nullptr;
    return rest ? rest->position().y : 0.0f;
}

int EngineerDroneAI::Filled() const {
    const StackController* stack = stackController.Get();
    return stack ? stack->FilledPointCount() : 0;
}

// A missing owner counts as full, so nothing is lifted without a known capacity. With the default
// fields the limit is 5 + 3 = 8 filled points, but noRoom_ can end the lifting sooner.
bool EngineerDroneAI::Full() const {
    const EngineerDroneController* owner = engineerDroneController.Get();
    return noRoom_ || !owner || Filled() >= owner->MaxLogCapacity();
}

void EngineerDroneAI::KillFlights() {
    Tween::KillId(kToDrop);
    Tween::KillId(kToRest);
    Tween::KillId(kToCollect);
}

// Ends any other flight first, so two moves with flight ids don't pull on the drone at once.
// Duration is distance over speed: 12 units at 5 per second take 2.4 seconds. An empty `onArrival`
// means nothing follows the flight.
void EngineerDroneAI::FlyTo(const Vector3& point, float speed, const char* id, std::function<void()> onArrival) {
    KillFlights();
    const float duration = glm::length(point - transform()->position()) / speed;
    auto move = Tween::Move(transform(), point, duration).SetEase(engine::Ease::Linear).SetId(id);
    if (onArrival) move.OnComplete(std::move(onArrival));
}

void EngineerDroneAI::StartWorking() {
    // This move has no flight id, so KillFlights leaves it alone; it lasts 0.5 seconds and is over
    // before the first check.
    if (const EngineerDroneController* owner = engineerDroneController.Get())
        if (engine::Transform* rest = owner->RestPoint()) Tween::Move(transform(), rest->position(), 0.5f);
    for (auto* fx : {whirlwind1.Get(), whirlwind2.Get()})
        if (fx) fx->Play();
    for (auto& fan : fans)
        if (DroneFanRotator* f = fan.Get()) f->SetEnabled(true);
    // Cancelling first keeps a second start from leaving two polls running. The first check comes
    // after 1 second, the later ones 8 seconds apart.
    CancelInvoke("CheckWorkState");
    InvokeRepeating("CheckWorkState", 1.0f, 8.0f);
}

void EngineerDroneAI::StopWorking() {
    for (auto* fx : {whirlwind1.Get(), whirlwind2.Get()})
        if (fx) fx->Stop();
    if (engine::GameObject* marker = targetLogFx.Get()) marker->SetActive(false);
    for (auto& fan : fans)
        if (DroneFanRotator* f = fan.Get()) f->SetEnabled(false);
    CancelInvoke("CheckWorkState");
    DropAll();
    // A flight still running must end before the move below, or both would steer the same
    // transform.
    KillFlights();
    Tween::LocalMove(transform(), Vector3(0, 0, 0), 1.0f);
}

void EngineerDroneAI::CheckWorkState() {
    const EngineerDroneController* owner = engineerDroneController.Get();
    if (!owner || !owner->IsDroneActive()) return;
    int n = 0;
    FirstLog(&n);
    const int f = Filled();
    // Set just for the short wait before a lift, not during the flight, so a check on the way
    // picks the first log again and replaces the flight. Clearing it here makes the waiting
    // routine skip its lift.
    if (tryingToCollectLog) {
        if (!(n > 0 && !Full())) tryingToCollectLog = false;
        return;
    }
    // Raised from the start of the unloading flight, so checks leave the drone alone until its
    // stack is empty.
    if (tryingToDropLogs) {
        if (f <= 0) tryingToDropLogs = false;
        return;
    }
    // Collecting comes before unloading: with 3 of 8 points filled and a log still in the forest
    // it collects; with no log left it unloads those 3.
    if (n > 0 && !Full()) {
        CollectLog();
    } else if (f > 0) {
        DropLogs();
    } else {
        noRoom_ = false;  // nothing on board: the next check tries to lift again
        Rest();
    }
}

void EngineerDroneAI::CollectLog() {
    Resource* log = FirstLog(nullptr);
    targetLog = log;
    if (!log) return;
    const Vector3 hover = HoverPoint(log->transform()->position(), RestHeight());
    if (engine::GameObject* marker = targetLogFx.Get()) {
        marker->SetActive(true);
        marker->transform()->SetPosition(log->transform()->position() + Vector3(0, 1.5f, 0));
    }
    // Within 0.2 units no flight is made and the wait starts at once. Otherwise the callback goes
    // through a Ref, so it does nothing if the drone no longer exists on arrival.
    if (glm::length(hover - transform()->position()) >= kNearEnough) {
        engine::Ref<EngineerDroneAI> self(this);
        FlyTo(hover, CollectSpeed(), kToCollect, [self] {
            if (EngineerDroneAI* d = self.Get()) d->StartRoutine(d->CollectLogCooldown());
        });
    } else {
        StartRoutine(CollectLogCooldown());
    }
}

engine::Routine EngineerDroneAI::CollectLogCooldown() {
    tryingToCollectLog = true;
    co_await engine::WaitForSeconds(0.1);
    if (tryingToCollectLog) {
        tryingToCollectLog = false;
        // The log is tested again because it may have been collected or have ceased to exist
        // during the flight and the wait.
        if (Resource* log = targetLog.Get(); log && !log->IsCollected() && log->IsReleased()) AddResource(log);
    }
    // Checking right away chains one lift to the next without waiting for the poll, and moves on
    // to unloading or resting when lifting is over.
    CheckWorkState();
}

// Takes logs only, and refuses one already carried, which would otherwise fill a second slot.
void EngineerDroneAI::AddResource(Resource* resource) {
    StackController* stack = stackController.Get();
    if (!resource || !stack || resource->Type() != ResourceType::LOG) return;
    for (const auto& r : resources)
        if (r.Get() == resource) return;
    StackController::Point slot = stack->GetPoint(resource->Size(), false);
    if (!slot) {
        // Counted as full, so the drone unloads rather than trying this log again and again.
        noRoom_ = true;
        return;
    }
    // Collect must succeed before the list, the slot and the inventory are changed; a refusal
    // leaves all three as they were.
    if (!resource->Collect(slot->Position, Vector3(0, 0, 0), stack->transform(), VehicleType::Forklift, true)) return;
    resources.emplace_back(resource);
    slot->Add(resource->Size());
    if (auto* inventory = Inventory()) inventory->RemoveResource(resource);
}

void EngineerDroneAI::DropLogs() {
    MagnetStackPositionController* spot = MagnetStackPositionController::Instance();
    if (!spot) {
        engine::Log::Warning("EngineerDroneAI: no parking spot to unload at");
        return;
    }
    const Vector3 drop = DropPoint(spot->transform()->position(), RestHeight());
    // Raised only once a spot is found; without one it stays false, so later checks can try again.
    tryingToDropLogs = true;
    if (glm::length(drop - transform()->position()) >= kNearEnough) {
        engine::Ref<EngineerDroneAI> self(this);
        // Unloading flights are slower: a collecting speed of 8 becomes 8 × 0.625 = 5.
        FlyTo(drop, CollectSpeed() * kUnloadSpeedFactor, kToDrop, [self] {
            if (EngineerDroneAI* d = self.Get()) d->StartRoutine(d->DropLogsToStack());
        });
    } else {
        StartRoutine(DropLogsToStack());
    }
}

// Drops one log about every 0.1 seconds and ends when no point is filled, rather than when
// `resources` is empty. Drop clears points left over without a log, which lets the loop finish.
// Only then is noRoom_ reset, so lifting resumes with an empty stack.
engine::Routine EngineerDroneAI::DropLogsToStack() {
    for (;;) {
        if (Filled() <= 0) {
            tryingToDropLogs = false;
            noRoom_ = false;
            co_return;
        }
        if (tryingToDropLogs) {
            if (Resource* log = Drop()) {
                log->SetIAPBought(true);
                Park(log, 0.2f);
            }
        }
        co_await engine::WaitForSeconds(0.1);
    }
}

void EngineerDroneAI::Park(Resource* log, float time) {
    StackController* stack = stackController.Get();
    if (MagnetStackPositionController* spot = MagnetStackPositionController::Instance())
        spot->AddResource(log, true, time);
    // Whether the spot took the log is read from its parent: if that is still the drone's stack,
    // it was not taken.
    if (stack && log->transform()->parent() == stack->transform()) {
        // The spot is full or missing: the log falls where the drone is, for the loader.
        log->transform()->SetParent(nullptr, true);
        Vector3 ground = log->transform()->position();
        // The fall is straight down to height 0: a log at (4, 3, 9) lands at (4, 0, 9).
        ground.y = 0;
        Tween::Move(log->transform(), ground, 0.4f).SetEase(engine::Ease::InQuad);
    }
}

// Unloads last in, first out. Entries whose log no longer exists are skipped, but each still frees
// its place on the stack. The returned log is back in the inventory and marked uncollected; the
// caller has to Park it. Null means nothing was carried.
Resource* EngineerDroneAI::Drop() {
    StackController* stack = stackController.Get();
    while (!resources.empty()) {
        const engine::Ref<Resource> last = resources.back();
        resources.pop_back();
        if (stack)
            if (StackController::Point p = stack->FindPoint(false)) p->Remove(2);
        Resource* log = last.Get();
        if (!log) {
            engine::Log::Warning("EngineerDroneAI: a carried log no longer exists; its place is freed");
            continue;
        }
        if (auto* inventory = Inventory()) inventory->AddResource(log);
        log->SetCollected(false);
        return log;
    }
    // Nothing carried: slots still counted full have nothing in them.
    if (stack && stack->FilledPointCount() > 0) stack->Clear();
    return nullptr;
}

void EngineerDroneAI::DropAll() {
    while (Filled() > 0) {
        Resource* log = Drop();
        // Null means no carried log is left, so the loop ends here whatever the filled count says.
        if (!log) break;
        log->SetIAPBought(true);
        Park(log, 1.0f);
    }
    tryingToDropLogs = false;
    noRoom_ = false;
}

void EngineerDroneAI::Rest() {
    targetLog.Reset();
    if (engine::GameObject* marker = targetLogFx.Get()) marker->SetActive(false);
    const EngineerDroneController* owner = engineerDroneController.Get();
    engine::Transform* rest = owner ? owner->RestPoint() : nullptr;
    if (!rest) return;
    // Already within 0.1 of the rest point, the drone stays put, so idle checks don't start a new
    // flight each time.
    if (glm::length(rest->position() - transform()->position()) >= 0.1f)
        FlyTo(rest->position(), kRestSpeed, kToRest, {});
}
