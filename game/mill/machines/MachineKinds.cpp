/*
 * Gives the three mill machines the behaviour that differs from the shared Machine base. On start
 * each runs its popup step and subscribes to task changes, and its LaunchOutput flies a piece to a
 * stack point, passing the landed callback to the last move. The debarker and canting machine aim
 * their forklift at the next machine. The resaw instead sends its own along the building slot's
 * route: AutoTransfer checks the site, ResawTrip loads and drives, and the arrival callback
 * decides whether to turn back. Callbacks that run later hold engine::Ref handles and test them
 * before use.
 */
#include "game/mill/machines/MachineKinds.h"

#include <memory>

#include "engine/tween/Tween.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/BuildingSlot.h"

TY_REGISTER(MachineSystem::DebarkerController);
TY_REGISTER(MachineSystem::CantingController);
TY_REGISTER(MachineSystem::ResawController);

using engine::Tween;
using engine::Vector3;

namespace MachineSystem {

namespace {
void StartPopupStep(const char* step) {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent(step);
}

// Starts the machine's tutorial popup step and listens for the chapter-1 top-up. The tutorial
// refuses every start while the start overlay is up, so a machine that starts under it asks
// again when the overlay closes.
template <typename T>
void ListenForTasks(T* machine, const char* step) {
    HUD* hud = HUD::Instance();
    // With no HUD there is no overlay to wait for, so the step starts at once.
    if (hud && !hud->IsCompleted()) {
        // The callback needs the id that Subscribe has yet to return, so both share it through a
        // pointer that is filled in afterwards.
        auto sub = std::make_shared<engine::SubscriptionId>(0);
        engine::Ref<HUD> hudRef(hud);
        *sub = hud->OnStarted.Subscribe(machine, [step, sub, hudRef] {
            // Dropping the subscription keeps a later OnStarted from starting the step again. The
            // step is captured as a bare pointer, so callers must pass text that outlives the
            // wait, as the literals here do.
            if (HUD* h = hudRef.Get()) h->OnStarted.Unsubscribe(*sub);
            StartPopupStep(step);
        });
    } else {
        StartPopupStep(step);
    }
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskChanged.Subscribe(machine, &T::HandleTaskChanged);
}
// The forklift delivers to the scene's next machine of the chain, found once.
template <typename Next>
bool TargetNext(Machine* machine) {
    // False means there is no forklift or no next machine yet, and a later call may try again.
    // Once a target is set the scene is not searched any more.
    VehicleEngine::VehicleForklift* f = machine->forklift.Get();
    if (!f) return false;
    if (f->TargetMachine()) return true;
    Next* next = engine::Engine::Current().FindObjectOfType<Next>(true);
    if (!next) return false;
    f->SetTargetMachine(next);
    return true;
}
}  // namespace

// Debarker --------------------------------------------------------------------------------

void DebarkerController::OnStart() { ListenForTasks(this, "DebarkerPopup"); }

bool DebarkerController::SetForkliftTargetMachine() { return TargetNext<CantingController>(this); }

void DebarkerController::HandleTaskChanged(TaskSystem::LevelTaskStatEvent*) {
    HandleTaskChangedCommon(6, 8, 9, true, {1.4f, 0.7f, 1.4f}, true);
}

void DebarkerController::LaunchOutput(Resource* piece, const StackController::Point& point, Vector3 from,
                                      std::function<void()> landed) {
    // The start position is in world space and set before parenting; rotation, scale and the
    // move's target are relative to the stack and come after it.
    engine::Transform* t = piece->transform();
    t->SetPosition(from);
    t->SetParent(outputStack->transform(), true);
    t->SetLocalRotation(engine::math::Identity());
    t->SetLocalScale({1.4f, 0.7f, 1.4f});
    // The 0.1 s delay and 0.4 s turn end together with the 0.5 s move.
    Tween::LocalRotate(t, Vector3(0, 0, 0), 0.4f).SetDelay(0.1f);
    Tween::LocalMove(t, point->Position, 0.5f).OnComplete(std::move(landed));
}

// Canting machine -------------------------------------------------------------------------

void CantingController::OnStart() { ListenForTasks(this, "CantingPopup"); }

bool CantingController::SetForkliftTargetMachine() { return TargetNext<ResawController>(this); }

void CantingController::HandleTaskChanged(TaskSystem::LevelTaskStatEvent*) {
    HandleTaskChangedCommon(10, 8, 9, false, {0, 0, 0}, true);
}

// The input is flattened to zero height while the base runs the production step. The time shrinks
// with speed, 0.05 s at productionSpeed 2, so the speed must not be zero.
void CantingController::Produce(Resource* recipePiece) {
    Tween::ScaleY(recipePiece->transform(), 0, 0.1f / productionSpeed);
    Machine::Produce(recipePiece);
}

void CantingController::OnInputPlaced(Resource* piece) {
    Tween::ScaleY(piece->transform(), 0.7f, 0.1f / productionSpeed);
}

void CantingController::LaunchOutput(Resource* piece, const StackController::Point& point, Vector3 from,
                                     std::function<void()> landed) {
    engine::Transform* t = piece->transform();
    t->SetPosition(from);
    t->SetParent(outputStack->transform(), true);
    t->SetLocalRotation(engine::math::Euler(Vector3(90, 0, 0)));
    t->SetLocalScale(piece->Scale());
    // The first leg moves to the muzzle in world space. Without a muzzle it goes from the start to
    // the start, so the piece just waits 0.15 s.
    const Vector3 at = muzzle ? muzzle->position() : from;
    engine::Ref<engine::Transform> ref(t);
    // Copied now because the callback outlives this call and must not hold the point reference.
    const Vector3 to = point->Position;
    Tween::Move(t, at, 0.15f).SetEase(engine::Ease::Linear).OnComplete([ref, to, landed] {
        engine::Transform* tt = ref.Get();
        // If the piece is gone after the first leg, the flight ends and landed is not called.
        if (!tt) return;
        Tween::LocalRotate(tt, Vector3(0, 0, 90), 0.3f);
        Tween::LocalJump(tt, to, 2, 1, 0.3f).OnComplete(landed);
    });
}

// Resaw -----------------------------------------------------------------------------------

void ResawController::OnStart() {
    ListenForTasks(this, "ResawPopup");
    // The forklift's pad, not the machine's: the forklift is a child the pad's purchase wakes.
    UnlockSystem::UnlockController* spot = nullptr;
    // If several pads share the id, the last one found is used.
    for (auto* c : engine::Engine::Current().FindObjectsOfType<UnlockSystem::UnlockController>(true))
        if (c->id == kForkliftSpot) spot = c;
    // A pad bought earlier binds the forklift right away; otherwise the binding waits for the
    // purchase.
    if (spot && spot->Unlocked()) {
        BindForklift();
    } else if (spot) {
        spot->OnUnlocked.Subscribe(this, [this](const std::string& s) { UnlockEvent(s); });
    }
}

void ResawController::UnlockEvent(const std::string& spotId) {
    // The base handles every id first; only the forklift pad's id goes on to the binding.
    Machine::UnlockEvent(spotId);
    if (spotId != kForkliftSpot) return;
    for (auto* c : engine::Engine::Current().FindObjectsOfType<UnlockSystem::UnlockController>(true))
        if (c->id == kForkliftSpot) c->OnUnlocked.UnsubscribeAll(this);
    BindForklift();
}

void ResawController::BindForklift() {
    // The first forklift found is woken and kept. The error below is reached only when there is
    // none.
    for (VehicleEngine::VehicleResawForklift* f : gameObject()->GetComponentsInChildren<VehicleEngine::VehicleResawForklift>(true)) {
        f->gameObject()->SetActive(true);
        forklift = f;
        return;
    }
    engine::Log::Error("Machine '{}': no resaw forklift among its children", id);
}

namespace {
BuildingSystem::BuildingSlot* Site() {
    auto* manager = BuildingSystem::BuildingManager::Instance();
    return manager ? manager->Slot() : nullptr;
}
}  // namespace

std::vector<engine::Ref<engine::Transform>> ResawController::SiteRoute() const {
    // Returns the slot's path whenever there is a slot. Whether a house stands there is a separate
    // question, which AutoTransfer asks first.
    BuildingSystem::BuildingSlot* slot = Site();
    return slot ? slot->GetPath() : std::vector<engine::Ref<engine::Transform>>{};
}

bool ResawController::SiteHoldsHouse() const {
    BuildingSystem::BuildingSlot* slot = Site();
    return slot && slot->Site();
}

bool ResawController::ShouldTransfer() const {
    VehicleEngine::VehicleForklift* f = IdleForklift();
    if (!f || !SiteHoldsHouse()) return false;
    // Planks still aboard are reason enough for a trip, even if the outputs do not call for one.
    return !f->IsEmpty() || OutputsCallForTrip(f);
}

void ResawController::AutoTransfer() {
    VehicleEngine::VehicleForklift* f = ActiveForklift();
    if (!f || !SiteHoldsHouse()) return;
    std::vector<engine::Ref<engine::Transform>> route = SiteRoute();
    // A drive needs at least a start and an end. Leaving before the loading flag is set keeps the
    // machine free for another attempt.
    if (route.size() < 2) return;
    loading = true;
    transfer_ = StartRoutine(ResawTrip(std::move(route)));
}

engine::Routine ResawController::ResawTrip(std::vector<engine::Ref<engine::Transform>> route) {
    engine::Ref<VehicleEngine::VehicleForklift> ref(forklift.Get());
    co_await LoadForklift(ref.Get(), 0.05f);
    // Cleared before the null check, so a forklift lost during loading does not leave the machine
    // marked as loading.
    loading = false;
    VehicleEngine::VehicleForklift* f = ref.Get();
    if (!f) co_return;
    f->delivering = true;
    // The coroutine ends right after starting the drive, so the arrival callback keeps its own
    // copy of the route and handles to both objects.
    engine::Ref<ResawController> self(this);
    DriveForklift(f, route, [self, ref, route] {
        ResawController* m = self.Get();
        auto* v = dynamic_cast<VehicleEngine::VehicleResawForklift*>(ref.Get());
        if (!m || !v) return;
        v->SetMoving(false);
        v->TurnWheels();
        // With a house on the site, its trigger unloads the forklift and sends it back.
        if (m->SiteHoldsHouse()) return;
        std::vector<engine::Transform*> points;
        for (const auto& r : route) points.push_back(r.Get());
        v->Return(points);
    });
}

void ResawController::HandleTaskChanged(TaskSystem::LevelTaskStatEvent*) {
    HandleTaskChangedCommon(20, 34, 35, false, {0, 0, 0}, false);
}

void ResawController::GenerateResource() {
    // The band stops before the outputs are made.
    StopBand();
    MakeOutputs();
}

void ResawController::PlayBand() {
    engine::MeshRenderer* r = band.Get();
    if (!r) return;
    // Ends an earlier scroll first, so two calls do not leave two loops driving one offset.
    Tween::Kill(r);
    engine::Ref<engine::MeshRenderer> ref(r);
    // Each loop shifts the texture by -1 in x over 4 / productionSpeed seconds, 2 s at speed 2,
    // and Incremental carries on from the last offset. The speed is read here, so a change shows
    // only after the next PlayBand. SetTarget is what lets Kill find this tween by its renderer.
    Tween::ToVector2([ref] { return ref ? ref->material().textureOffset : engine::Vector2(0); },
                     [ref](engine::Vector2 v) {
                         if (ref) ref->material().textureOffset = v;
                     },
                     engine::Vector2(-1, 0), 4 / productionSpeed)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetTarget(r);
}

void ResawController::StopBand() {
    engine::MeshRenderer* r = band.Get();
    if (!r) return;
    // Killed before the reset, or the running tween would overwrite the zero offset.
    Tween::Kill(r);
    r->material().textureOffset = engine::Vector2(0, 0);
}

void ResawController::LaunchOutput(Resource* piece, const StackController::Point& point, Vector3,
                                   std::function<void()> landed) {
    engine::Transform* t = piece->transform();
    t->SetParent(outputStack->transform(), false);
    t->SetLocalScale(piece->Scale());
    t->SetLocalRotation(engine::math::Euler(Vector3(0, 0, -90)));
    // The given start point is ignored: planks leave from a fixed spot in the stack's own space,
    // so parenting has to come first.
    t->SetLocalPosition({0, 0.75f, -1.8f});
    Tween::LocalRotate(t, Vector3(0, 0, -90), 0.4f);
    Tween::LocalJump(t, point->Position, 2, 1, 0.4f).OnComplete(std::move(landed));
}

}  // namespace MachineSystem
