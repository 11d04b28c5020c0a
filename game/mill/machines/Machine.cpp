/*
 * Takes wood from the loader, works it into outputs and sends those on by forklift. Awake finds
 * the record and parts, Start has Init rebuild both stacks from the record, and Update then drives
 * drop-off, production and trips. Production is a chain of callbacks: UseRecipe picks an input,
 * Produce slides it to the work spot and triggers the clip, the clip's event leads to MakeOutputs,
 * and a landed output clears _spawning so the next input can start. `recipes` and `resources` hold
 * the live pieces, while the record keeps their tiers for the next load.
 */
#include "game/mill/machines/Machine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Pool.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"
#include "game/progression/tasks/LevelTaskManager.h"

using engine::Tween;
using engine::Vector3;

namespace MachineSystem {

// The names are part of the template paths that PiecePath builds, so they must match the prefab
// names. A value outside the four cases falls back to LOG.
const char* TypeName(ResourceType type) {
    switch (type) {
        case ResourceType::LOG: return "LOG";
        case ResourceType::DEBARKED_LOG: return "DEBARKED_LOG";
        case ResourceType::CANT: return "CANT";
        case ResourceType::PLANK: return "PLANK";
    }
    return "LOG";
}

std::string TierFolder(ResourceTier tier) { return tier == ResourceTier::RARE ? "Rare" : "Common"; }

std::string PiecePath(const std::string& tierFolder, ResourceType type) {
    return "Prefabs/Item/" + tierFolder + "/" + TypeName(type);
}

namespace {
// Room a piece takes on a stack point, needed to ask for a point before the piece exists. Later
// bookings use piece->Size(), so the two must agree or a point's count drifts.
int SizeOf(ResourceType type) { return type == ResourceType::PLANK ? 1 : 2; }

// Removes the first entry that refers to `item` and tells whether there was one, which callers use
// to adjust their counts once. The order of the rest is kept, as the back of `recipes` must stay
// the newest input.
template <typename T>
bool Erase(std::vector<engine::Ref<T>>& list, T* item) {
    auto it = std::find_if(list.begin(), list.end(), [item](const engine::Ref<T>& r) { return r.Get() == item; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
}  // namespace

void Machine::SetProductionSpeed(float speed) {
    if (!std::isfinite(speed) || speed < kMinProductionSpeed) {
        engine::Log::Warning("Machine '{}': production speed {} clamped to {}", id, speed, kMinProductionSpeed);
        speed = kMinProductionSpeed;
    }
    productionSpeed = speed;
    if (engine::Animator* a = animator.Get()) a->speed = speed;
}

void Machine::SetResourceCount(int count) {
    resourceCount = count;
    UpdateOutputCountText();
}

// Marks the machine as busy from the moment an input is picked until an output lands; Update
// starts no new input meanwhile.
void Machine::SetSpawning(bool value) {
    _spawning = value;
    if (engine::GameObject* bar = productionBar.Get()) bar->SetActive(value);
}

// A 3 s clip at speed 1.5 takes 2 s. Without an animator or the named state the result is 0. The
// lower bound is applied again here because productionSpeed is a public field that can be set
// without the setter.
float Machine::_productionTime() const {
    float length = 0;
    if (engine::Animator* a = animator.Get()) {
        const auto& ctrl = a->controller;
        const int s = ctrl.FindState(clip);
        if (s >= 0) length = ctrl.states[s].clip.length;
    }
    return length / std::max(productionSpeed, kMinProductionSpeed);
}

// Reports setup errors at load time and changes nothing. Production depends on three things in
// turn: the state, the trigger that enters it and the event in its clip that makes the output.
void Machine::CheckClip() const {
    engine::Animator* a = animator.Get();
    // Without an animator the index is -1 as well, so one test covers both cases.
    const int s = a ? a->controller.FindState(clip) : -1;
    if (s < 0) {
        engine::Log::Error("Machine '{}': no work clip '{}' on its animator", id, clip);
        return;
    }
    const int use = a->controller.FindParameter(kUseTrigger);
    if (use < 0 || a->controller.parameters[static_cast<size_t>(use)].type != engine::AnimatorParameterType::Trigger)
        engine::Log::Error("Machine '{}': its animator has no trigger '{}' to start the work clip", id, kUseTrigger);
    const auto& events = a->controller.states[s].clip.events;
    const bool hasOutput = std::any_of(events.begin(), events.end(),
                                       [this](const engine::AnimationEvent& e) { return e.function == OutputEvent(); });
    if (!hasOutput)
        engine::Log::Error("Machine '{}': work clip '{}' has no '{}' event, it would never make an output", id,
                           clip, OutputEvent());
}

void Machine::Awake() {
    recipes.clear();
    resources.clear();
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<Machine_Data>("Machine_" + id);
    // Without a DataManager the machine gets a record of its own, so the code after this has one
    // to work with.
    if (!data) data = std::make_shared<Machine_Data>("Machine_" + id);
    if (!animator) animator = GetComponent<engine::Animator>();
    interaction = GetComponentInChildren<InteractionController>(true);
    unlockListener = GetComponent<UnlockSystem::UnlockListener>();
    // The zone's signal reaches Drop, which arms the drop-off that Update carries out.
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, &Machine::Drop);
    SetSpawning(false);
    if (engine::GameObject* panel = productionPanel.Get()) panel->SetActive(false);
    // Passing the field through its own setter clamps a bad configured value and hands the speed
    // to the animator, which must have been found by now.
    SetProductionSpeed(productionSpeed);
    CheckClip();
}

void Machine::Start() {
    // The bank is complete once the scene has started; a name it lacks would play nothing.
    if (AudioManager* audio = AudioManager::Instance(); audio && !sound.empty() && !audio->HasItem(sound))
        engine::Log::Error("Machine '{}': no sound named '{}' under the AudioManager", id, sound);
    // The derived hook runs before the saved pieces are put on the stacks.
    OnStart();
    Init();
}

// `parent` gives the spawn position only; the piece is not attached to it here. Returns null when
// the template is missing or has no Resource, so callers must test the result.
Resource* Machine::SpawnPiece(const std::string& tierFolder, ResourceType type, engine::Transform* parent) {
    const Vector3 at = parent ? parent->position() : Vector3(0, 0, 0);
    engine::GameObject* go = engine::Pool::Spawn(PiecePath(tierFolder, type), at, engine::math::Identity());
    Resource* piece = go ? go->GetComponent<Resource>() : nullptr;
    if (!piece) {
        engine::Log::Error("Machine '{}': no piece template '{}'", id, PiecePath(tierFolder, type));
        // An object without a Resource is of no use here, so it goes back to the pool instead of
        // staying in the scene.
        if (go) engine::Pool::Despawn(go);
        return nullptr;
    }
    // A recycled piece still carries its last trip (collected, dropped, used): a fresh output.
    piece->OnReset();
    return piece;
}

void Machine::WatchOutput(Resource* piece) {
    piece->OnCollected.Subscribe(this, &Machine::ResourceCollectEvent);
    piece->OnAddedToOrder.Subscribe(this, &Machine::HandleResourceAddedToOrder);
    piece->OnCompleted.Subscribe(this, &Machine::ResourceCompletedEvent);
}

// OnCompleted is left subscribed on purpose of the record: a collected output keeps its saved
// entry until ResourceCompletedEvent removes it.
void Machine::Unwatch(Resource* piece) {
    piece->OnCollected.UnsubscribeAll(this);
    piece->OnAddedToOrder.UnsubscribeAll(this);
}

// Puts the saved pieces back on both stacks without adding to the record, which lists them
// already. A piece that cannot be shown is skipped, so the live lists may be shorter than the
// saved ones.
void Machine::Init() {
    StackController* in = inputStack.Get();
    StackController* out = outputStack.Get();
    if (!data || !in || !out) {
        engine::Log::Error("Machine '{}': missing record or stacks", id);
        return;
    }
    // The loop walks a copy, so a change to the record during it cannot invalidate the iteration.
    for (ResourceTier t : std::vector<ResourceTier>(data->Recipes())) {
        StackController::Point point = in->GetPoint(SizeOf(recipe), false);
        if (!point) {
            // No room shown; the record keeps it so it is not lost.
            engine::Log::Warning("Machine '{}': no room to show a saved input", id);
            continue;
        }
        Resource* piece = SpawnPiece(TierFolder(t), recipe, in->transform());
        if (!piece) continue;
        piece->Init(point->Position, in->transform(), true, false);
        piece->OnAddedToOrder.Subscribe(this, &Machine::HandleResourceAddedToOrder);
        piece->RemoveInventory();
        // The point must be booked before the next round, or GetPoint could offer the same place
        // again.
        point->Add(piece->Size());
        piece->SetSpawnPoint(point);  // freed again when the piece is used up
        recipes.emplace_back(piece);
        piece->SetDropped();
    }
    for (ResourceTier t : std::vector<ResourceTier>(data->Resources())) {
        StackController::Point point = out->GetPoint(SizeOf(resource), false);
        if (!point) {
            engine::Log::Warning("Machine '{}': no room to show a saved output", id);
            continue;
        }
        Resource* piece = SpawnPiece(TierFolder(t), resource, out->transform());
        if (!piece) continue;
        piece->Init(point->Position, out->transform(), true, false);
        const Vector3 euler = RestoreEuler();
        // An all-zero angle means the kind wants no turn of its own, and the rotation stays as
        // Init left it.
        if (euler.x != 0 || euler.y != 0 || euler.z != 0)
            piece->transform()->SetLocalRotation(engine::math::Euler(euler));
        point->Add(piece->Size());
        WatchOutput(piece);
        resources.emplace_back(piece);
        piece->SetSpawnPoint(point);
    }
    // The counts follow the pieces on show, not the record: with five saved inputs and room for
    // three, recipeCount is 3.
    recipeCount = static_cast<int>(recipes.size());
    SetResourceCount(static_cast<int>(resources.size()));
}

// Sets a flag and moves nothing itself; Update drops pieces while it is set, and OnTriggerExit
// clears it.
void Machine::Drop() { dropping = true; }

void Machine::Update() {
    // Drop-off: one piece every second frame, only when the input stack has room for it.
    VehicleEngine::VehicleLoader* loader = vehicle.Get();
    StackController* in = inputStack.Get();
    if (dropping && loader && in && engine::Time::frameCount() % 2 == 0) {
        StackController::Point point = in->GetPoint(SizeOf(recipe), false);
        if (point) {
            // The callbacks may run after the machine is destroyed, so they hold a reference they
            // can test instead of `this`.
            engine::Ref<Machine> self(this);
            const int size = SizeOf(recipe);
            // Of the two callbacks, the first runs when the piece lands and the second when it
            // takes off, so the second one's booking is in place before the first one gives it
            // back.
            loader->Drop(
                dropPoint.Get(), recipe,
                [self, point, size](Resource* piece) {
                    Machine* m = self.Get();
                    // Comes before the checks below, so the booking is given back even if the
                    // machine or the piece is gone by then.
                    point->Remove(size);  // the booking made at take-off
                    if (!m || !piece) return;
                    StackController* stack = m->inputStack.Get();
                    if (!stack) return;
                    piece->Stack(point, stack->transform(), true);
                    piece->SetSpawnPoint(point);  // freed again when the piece is used up
                    piece->RemoveInventory();
                    piece->SetDropped();
                    m->recipes.emplace_back(piece);
                    if (m->data) m->data->AddRecipe(piece->Tier());
                    ++m->recipeCount;
                },
                [self, point, size](Resource*) {
                    // Book the slot now so the next drop cannot take it while this one flies.
                    point->Add(size);
                    Machine* m = self.Get();
                    if (!m) return;
                    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
                        tasks->Process(TaskType::MACHINE_INPUT, m->TaskId());
                });
        }
    }
    // A held output is tried again in each frame. _spawning is still true meanwhile, so the next
    // line starts no further input.
    if (outputWaiting_) MakeOutputs();
    if (!_spawning && data && !data->Recipes().empty() && !recipes.empty()) UseRecipe();
    // Comes after UseRecipe, so a machine with input queued already counts as producing here and
    // waits for a full load.
    if (ShouldTransfer()) AutoTransfer();
    if (engine::Input::GetKeyDown(engine::KeyCode::KeypadPlus)) AddOutputs(10, false, {0, 0, 0});
}

void Machine::UnlockEvent(const std::string&) {
    if (UnlockSystem::UnlockListener* l = unlockListener.Get()) l->OnUnlocked.UnsubscribeAll(this);
}

VehicleEngine::VehicleForklift* Machine::ActiveForklift() const {
    VehicleEngine::VehicleForklift* f = forklift.Get();
    return f && f->gameObject()->activeInHierarchy() ? f : nullptr;
}

VehicleEngine::VehicleForklift* Machine::IdleForklift() const {
    VehicleEngine::VehicleForklift* f = ActiveForklift();
    if (!f || !f->HasEnergy() || f->delivering || loading) return nullptr;
    return f;
}

// With a capacity of 4 and 3 outputs waiting, a producing machine holds the forklift back and an
// idle one sends it. With 4 waiting both send it.
bool Machine::OutputsCallForTrip(const VehicleEngine::VehicleForklift* f) const {
    const int waiting = static_cast<int>(resources.size());
    return (!_spawning && waiting >= 1) || waiting >= f->CurrentCapacity;
}

bool Machine::ShouldTransfer() const {
    VehicleEngine::VehicleForklift* f = IdleForklift();
    if (!f) return false;
    // A trip to a target that cannot take the load would only burn the battery: a load brought
    // back goes out again, and new outputs go out, once the target has room.
    Machine* target = f->TargetMachine();
    // A forklift that still carries something is judged by its last piece and goes without regard
    // to the outputs waiting here.
    if (!f->IsEmpty()) {
        Resource* top = f->resources.back().Get();
        return target && top && target->CanReceive(top->Type());
    }
    // Without a target this test passes, and AutoTransfer leaves the decision to
    // SetForkliftTargetMachine.
    if (target && !target->CanReceive(resource)) return false;
    return OutputsCallForTrip(f);
}

bool Machine::CanReceive(ResourceType type) const {
    // A machine whose pad is not bought stands inactive on the maps that lock it.
    if (!gameObject()->activeInHierarchy() || type != recipe) return false;
    StackController* in = inputStack.Get();
    return in && in->GetPoint(SizeOf(type), false) != nullptr;
}

// The checks come first, so a false result leaves the piece untouched and its carrier can keep it.
bool Machine::AddResource(Resource* piece) {
    if (!piece || !CanReceive(piece->Type())) return false;
    StackController* in = inputStack.Get();
    StackController::Point point = in->GetPoint(piece->Size(), false);
    // Completing it takes it off its source's saved outputs; the input gains it in the same step.
    piece->Stack(point, in->transform(), true);
    piece->SetSpawnPoint(point);
    piece->RemoveInventory();
    piece->SetDropped();
    piece->OnAddedToOrder.Subscribe(this, &Machine::HandleResourceAddedToOrder);
    recipes.emplace_back(piece);
    if (data) data->AddRecipe(piece->Tier());
    ++recipeCount;
    return true;
}

void Machine::AutoTransfer() {
    VehicleEngine::VehicleForklift* f = ActiveForklift();
    if (!f || !SetForkliftTargetMachine()) return;
    // Two flags block a second trip: `loading` ends once the pieces are on the forklift,
    // `delivering` when it is back.
    f->delivering = true;
    loading = true;
    transfer_ = StartRoutine(DebarkerCantingTrip());
}

engine::Routine Machine::LoadForklift(VehicleEngine::VehicleForklift* f, float interval) {
    engine::Ref<VehicleEngine::VehicleForklift> ref(f);
    // A collected piece leaves `resources` through ResourceCollectEvent, which would shift the
    // indexes, so the loop reads a copy.
    const std::vector<engine::Ref<Resource>> copy = resources;
    const int n = static_cast<int>(copy.size());
    const int capacity = f->CurrentCapacity;
    // Runs from the newest output down: 7 outputs and a capacity of 3 load indexes 6, 5 and 4.
    // With 2 outputs the bound stops at 0 and both are loaded.
    for (int i = n - 1; i >= std::max(0, n - capacity); --i) {
        // Time passes in each wait, so the forklift is looked up again before it is used.
        VehicleEngine::VehicleForklift* fork = ref.Get();
        if (!fork) co_return;
        if (Resource* piece = copy[static_cast<size_t>(i)].Get()) fork->AddResource(piece);
        co_await engine::WaitForSeconds(interval);
    }
}

// The travel time is derived from the route's chord. An empty route is logged, and Drive still
// receives it together with `arrived`.
void Machine::DriveForklift(VehicleEngine::VehicleForklift* f, const std::vector<engine::Ref<engine::Transform>>& route,
                            std::function<void()> arrived) {
    std::vector<engine::Transform*> points;
    for (const auto& r : route) points.push_back(r.Get());
    std::vector<Vector3> at = VehicleEngine::RouteDrive::Points(points);
    if (at.empty()) engine::Log::Warning("Machine '{}': a forklift route needs two points; the drive is skipped", id);
    f->SetMoving(true);
    engine::Ref<Machine> self(this);
    engine::Ref<VehicleEngine::VehicleForklift> fork(f);
    VehicleEngine::RouteDrive::Drive(
        f->transform(), at, f->GetTravelDuration(VehicleEngine::RouteDrive::Chord(at)),
        [self](int i) {
            if (Machine* m = self.Get()) m->pathWaypointIndex = i;
        },
        [fork] {
            if (VehicleEngine::VehicleForklift* v = fork.Get()) v->TurnWheels(v->transform()->rotation());
        },
        std::move(arrived));
}

// The routine itself covers loading and the start of the drive out; the rest is nested callbacks
// for arrival, unloading, the drive back and the finish. Each looks its objects up again, since
// they may vanish during a drive.
engine::Routine Machine::DebarkerCantingTrip() {
    engine::Ref<VehicleEngine::VehicleForklift> ref(forklift.Get());
    co_await LoadForklift(ref.Get(), 0.1f);
    loading = false;
    VehicleEngine::VehicleForklift* f = ref.Get();
    if (!f) co_return;
    engine::Ref<Machine> self(this);
    DriveForklift(f, path, [self, ref] {
        Machine* m = self.Get();
        VehicleEngine::VehicleForklift* v = ref.Get();
        if (!m || !v) return;
        v->SetMoving(false);
        v->TurnWheels();
        v->DropResource([self, ref] {
            Machine* m2 = self.Get();
            VehicleEngine::VehicleForklift* back = ref.Get();
            if (!m2 || !back) return;
            // The final callback holds just the forklift, so `delivering` is cleared even if the
            // machine is gone when it returns.
            m2->DriveForklift(back, m2->returnPath, [ref] {
                VehicleEngine::VehicleForklift* done = ref.Get();
                if (!done) return;
                done->SetMoving(false);
                done->delivering = false;
                done->ResetRotation();
                done->DeliveryCompleted();
            });
        });
    });
}

// The chosen piece stays in `recipes` and in the record while it is worked, so a load in the
// middle of the work brings the input back.
void Machine::UseRecipe() {
    // Pieces gone from the pool since are dropped from the queue.
    while (!recipes.empty() && !recipes.back()) recipes.pop_back();
    if (recipes.empty()) return;
    // Set before the slide begins, so the next Update does not pick a second input.
    SetSpawning(true);
    Produce(recipes.back().Get());
}

void Machine::Produce(Resource* recipePiece) {
    currentRecipe = recipePiece;
    // Kept apart from the piece because MakeOutputs needs the tier even if an order has taken the
    // input away.
    tier = TierFolder(recipePiece->Tier());
    engine::Transform* to = actionPoint.Get();
    if (!to) {
        engine::Log::Error("Machine '{}': no action point", id);
        return;
    }
    engine::Ref<Machine> self(this);
    engine::Ref<Resource> piece(recipePiece);
    // The slide scales with the speed like the clip does: 0.15 s at speed 1, 0.3 s at speed 0.5.
    Tween::Move(recipePiece->transform(), to->position(), 0.15f / productionSpeed).OnComplete([self, piece] {
        Machine* m = self.Get();
        Resource* p = piece.Get();
        engine::Transform* at = m ? m->actionPoint.Get() : nullptr;
        if (!m || !p || !at) return;
        p->transform()->SetParent(at, false);
        p->transform()->SetLocalPosition({0, 0, 0});
        p->transform()->SetLocalRotation(engine::math::Identity());
        if (engine::Animator* a = m->animator.Get()) {
            a->speed = m->productionSpeed;
            a->SetTrigger(kUseTrigger);
        }
        // The bar covers the clip plus the extra time of the kind: a 2 s clip at speed 1 with a
        // BarTime of 0.5 fills it in 2.5 s.
        m->UpdateProductionBar(m->_productionTime() + m->BarTime());
        m->OnInputPlaced(p);
    });
}

// Registered by name in DescribeMachine, so an animation event can call it. MakeOutputs stops the
// effect again.
void Machine::PlayEffect() {
    if (engine::ParticleSystem* fx = woodEffect.Get()) fx->Play();
    if (sound.empty()) return;
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem(sound)) item->Play();
}

// Called from the clip's output event and again from Update while outputs wait. It tests for room,
// uses up the input, then makes the outputs, so a full stack costs no wood.
void Machine::MakeOutputs() {
    StackController* out = outputStack.Get();
    StackController* in = inputStack.Get();
    Resource* input = currentRecipe.Get();
    if (!out || !in) return;
    // Every output needs a slot before the input is used up; otherwise wait on the machine.
    {
        std::vector<StackController::Point> booked;
        bool room = true;
        for (int i = 0; i < OutputsPerInput(); ++i) {
            StackController::Point p = out->GetPoint(SizeOf(resource), false);
            if (!p) {
                room = false;
                break;
            }
            // A trial booking: without it, GetPoint could offer the same free place for two
            // outputs of one input.
            p->Add(SizeOf(resource));
            booked.push_back(p);
        }
        // Trial bookings are undone whether or not there was room; the real ones follow when the
        // pieces exist.
        for (auto& p : booked) p->Remove(SizeOf(resource));
        if (!room) {
            // Update retries each frame, so the message is written just on the first failure.
            if (!outputWaiting_) engine::Log::Info("Machine '{}': output stack full, output waits", id);
            outputWaiting_ = true;
            return;
        }
    }
    outputWaiting_ = false;
    if (engine::ParticleSystem* fx = woodEffect.Get()) fx->Stop();
    // Read before the input returns to the pool, as the outputs start their flight from here.
    const Vector3 from = input ? input->transform()->position()
                               : (actionPoint ? actionPoint->position() : transform()->position());
    // Free the slot the used input sat in, not the last booked one: a drop in flight holds that.
    // An input taken away mid-work (by an order) freed its slot and its saved entry already.
    if (input) {
        if (StackController::Point own = input->spawnPoint.lock()) own->Remove(SizeOf(recipe));
        input->spawnPoint.reset();
        if (data) data->RemoveRecipe(input->Tier());
        Erase(recipes, input);
        // Done before the piece is pooled, so its next use elsewhere does not call back into this
        // machine.
        input->OnAddedToOrder.UnsubscribeAll(this);
        input->ReturnToPool();
    }
    currentRecipe = {};
    recipeCount = static_cast<int>(recipes.size());
    engine::Ref<Machine> self(this);
    for (int i = 0; i < OutputsPerInput(); ++i) {
        Resource* piece = SpawnPiece(tier, resource, out->transform());
        if (!piece) {
            // No flight will clear the busy state for this piece, so it is cleared here and the
            // next input can start.
            SetSpawning(false);
            continue;
        }
        WatchOutput(piece);
        resources.emplace_back(piece);
        // Saved before the flight, so an output still in the air is not lost on a load.
        if (data) data->AddResource(piece->Tier());
        SetResourceCount(resourceCount + 1);
        StackController::Point point = out->GetPoint(piece->Size(), false);
        if (!point) continue;  // checked above
        point->Add(piece->Size());
        piece->SetSpawnPoint(point);
        engine::Ref<Resource> ref(piece);
        LaunchOutput(piece, point, from, [self, ref] {
            // Machine and piece are tested separately, so the loss of one does not keep the other
            // from finishing.
            if (Machine* m = self.Get()) m->SetSpawning(false);
            if (Resource* p = ref.Get()) {
                p->Release();
                p->OnReset();
            }
        });
    }
}

// Takes a collected output off the live list but leaves its saved entry, which goes on completion.
// Pieces taken by the loader count towards the task; those taken by another vehicle type do not.
void Machine::ResourceCollectEvent(Resource* piece, VehicleType vehicleType) {
    if (!piece) return;
    Unwatch(piece);
    // The count drops only if the piece was still listed, so a repeated event cannot lower it
    // twice.
    if (Erase(resources, piece)) SetResourceCount(resourceCount - 1);
    if (vehicleType == VehicleType::Loader)
        if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->Process(TaskType::MACHINE_OUTPUT, TaskId());
    Repack();
}

// Serves both stacks: the piece is looked for among the inputs first, then the outputs, and its
// saved entry goes at once.
void Machine::HandleResourceAddedToOrder(Resource* piece) {
    if (!piece) return;
    Unwatch(piece);
    // The order owns it now: its later completion must not take a second entry off the record.
    piece->OnCompleted.UnsubscribeAll(this);
    if (Erase(recipes, piece)) {
        if (data) data->RemoveRecipe(piece->Tier());
        recipeCount = static_cast<int>(recipes.size());
        // If the piece was being worked, MakeOutputs then finds no input to use up and still makes
        // the outputs from the stored tier.
        if (currentRecipe.Get() == piece) currentRecipe = {};
    } else if (Erase(resources, piece)) {
        if (data) data->RemoveResource(piece->Tier());
        SetResourceCount(resourceCount - 1);
    }
    Repack();
}

void Machine::ResourceCompletedEvent(Resource* piece) {
    if (!piece) return;
    // One completion removes one saved entry; a recycled piece must not report here again.
    piece->OnCompleted.UnsubscribeAll(this);
    if (data) data->RemoveResource(piece->Tier());
}

void Machine::Repack() {
    CancelInvoke("ReplaceResources");
    Invoke("ReplaceResources", 0.3f);
}

// Empties the output points and hands them out again in list order, which closes the gaps left by
// taken pieces.
void Machine::ReplaceResources() {
    StackController* out = outputStack.Get();
    if (!out) return;
    for (auto& p : out->points) p->Clear();
    // Dead references go first, because the loop below uses each piece without a test.
    resources.erase(std::remove_if(resources.begin(), resources.end(), [](const engine::Ref<Resource>& r) { return !r; }),
                    resources.end());
    for (auto& ref : resources) {
        Resource* piece = ref.Get();
        StackController::Point point = out->GetPoint(piece->Size(), false);
        if (!point) continue;
        point->Add(piece->Size());
        piece->SetSpawnPoint(point);
        Tween::LocalMove(piece->transform(), point->Position, 0.3f);
    }
}

void Machine::UpdateProductionBar(float seconds) {
    engine::Image* bar = productionBarImage.Get();
    if (!bar) return;
    // Ends the previous fill, which would otherwise keep writing to the same image. The SetTarget
    // call below is what lets Kill find it.
    Tween::Kill(bar);
    bar->SetFillAmount(0);
    engine::Ref<engine::Image> ref(bar);
    Tween::ToFloat([ref] { return ref ? ref->fillAmount() : 1.0f; },
                   [ref](float v) {
                       if (ref) ref->SetFillAmount(v);
                   },
                   1.0f, seconds)
        .SetEase(engine::Ease::Linear)
        .SetTarget(bar);
}

void Machine::UpdateOutputCountText() {
    if (engine::Text* label = outputCount.Get()) label->SetText(resourceCount > 0 ? std::to_string(resourceCount) : "");
}

// Places outputs directly, without input or flight, and saves them like made ones. It ends early
// when the stack is full: with 10 asked for and room for 4, four are added and the log reports 6.
void Machine::AddOutputs(int count, bool identityRotation, Vector3 scaleTo) {
    StackController* out = outputStack.Get();
    if (!out) return;
    for (int i = 0; i < count; ++i) {
        StackController::Point point = out->GetPoint(SizeOf(resource), false);
        if (!point) {
            engine::Log::Info("Machine '{}': output stack full, {} outputs not added", id, count - i);
            return;
        }
        Resource* piece = SpawnPiece("Common", resource, out->transform());
        if (!piece) return;
        engine::Transform* t = piece->transform();
        t->SetParent(out->transform(), false);
        t->SetLocalScale(piece->Scale());
        WatchOutput(piece);
        resources.emplace_back(piece);
        if (data) data->AddResource(piece->Tier());
        SetResourceCount(resourceCount + 1);
        point->Add(piece->Size());
        piece->SetSpawnPoint(point);
        t->SetLocalPosition(point->Position);
        t->SetLocalRotation(identityRotation ? engine::math::Identity() : engine::math::Euler(Vector3(0, 0, 90)));
        // An all-zero `scaleTo` stands for the piece's own scale, which is what the debug key in
        // Update passes.
        const bool custom = scaleTo.x != 0 || scaleTo.y != 0 || scaleTo.z != 0;
        Tween::Scale(t, custom ? scaleTo : piece->Scale(), 0.2f);
        piece->Release();
        piece->OnReset();
    }
}

// Tops up the outputs for one task of chapter index 1. Other tasks return early and keep the
// subscription, so the machine goes on waiting for its own.
void Machine::HandleTaskChangedCommon(int statIndex, int threshold, int amount, bool identityRotation,
                                      Vector3 scaleTo, bool raiseUpdated) {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    if (!tasks || !tasks->CurrentLevelTaskDataEvent || tasks->CurrentLevelTaskDataEvent->ChapterIndex != 1) return;
    if (tasks->TaskStatIndex != statIndex) return;
    // The threshold is included: with a threshold of 2, a count of 2 still gets the top-up and 3
    // does not.
    if (resourceCount <= threshold) {
        AddOutputs(amount, identityRotation, scaleTo);
        if (raiseUpdated) OnUpdated.Raise();
    }
    // Reached once the task matches, with or without a top-up, so the outputs are given at most
    // once per subscription.
    tasks->OnLevelTaskChanged.UnsubscribeAll(this);
}

void Machine::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    if (engine::GameObject* panel = productionPanel.Get()) panel->SetActive(true);
    auto* loader = other->gameObject()->GetComponentInParent<VehicleEngine::VehicleLoader>();
    // Stored even when null, so a vehicle without a loader opens the panel but leaves Update
    // nothing to drop from.
    vehicle = loader;
    if (!loader) return;
    // Picks the loader's check for this machine's input type, so the zone reacts only to a loader
    // that carries usable wood.
    const bool has = recipe == ResourceType::LOG            ? !loader->LogsEmpty()
                     : recipe == ResourceType::DEBARKED_LOG ? !loader->DebarkedLogsIsEmpty()
                     : recipe == ResourceType::CANT         ? !loader->CantsIsEmpty()
                                                            : !loader->PlanksIsEmpty();
    if (has)
        if (InteractionController* zone = interaction.Get()) zone->OnEnter(loader);
}

void Machine::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    vehicle = {};
    if (InteractionController* zone = interaction.Get()) zone->OnExit();
    // Stops further drops; a piece already in flight still lands, as its callback holds the point
    // and the machine.
    dropping = false;
    if (engine::GameObject* panel = productionPanel.Get()) panel->SetActive(false);
}

}  // namespace MachineSystem
