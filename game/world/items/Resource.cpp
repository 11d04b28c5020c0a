/*
 * Carries one wood piece from spawn to consumption. It registers with the inventory shortly after
 * it is enabled, is taken through Collect or AddToOrder, and is consumed through Stack, Use, Sell
 * or Clear. The released, collected, dropped and completed flags decide which moves are open, and
 * events tell the holders. Flags and slot counts change at once while tweens are still moving the
 * piece, so its state runs ahead of what is seen.
 */
#include "game/world/items/Resource.h"

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/SavedProperty.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/MagnetStackPositionController.h"

TY_REGISTER(Resource);

using engine::Tween;
using engine::Vector3;

namespace {
constexpr const char* kRegisterKey = "RegisterInventory";
}

void Resource::Awake() {
    meshRenderer = GetComponentInChildren<engine::MeshRenderer>(true);
    _collider = GetComponentInChildren<engine::Collider>(true);
    // Looked up here from type and tier, so changing either field later does not change
    // MoneyAmount by itself.
    stat = RecordConfig().GetResourceStats(type, tier);
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) {
        tasks->OnLevelTaskChanged.Subscribe(this, &Resource::HandleLevelTaskChanged);
        tasks->OnLevelTaskCompleted.Subscribe(this, [this] { HideGlow(); });
    }
}

void Resource::OnEnable() {
    registerPending_ = true;
    // Without a GameManager timer the component's own delayed call is used, so the piece still
    // registers.
    if (GameManager* gm = GameManager::Instance(); gm && gm->Timer())
        gm->Timer()->Add(
            this, [this] { RegisterInventory(); }, 0.3f);
    else
        Invoke(
            kRegisterKey, [this] { RegisterInventory(); }, 0.3f);
    if (auto* spot = MagnetStackPositionController::Instance())
        spot->OnGatherResources.Subscribe(this, &Resource::HandleGather);
    // A piece enabled in the middle of a task has missed the change event, so the hint is applied
    // here too.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance(); tasks && tasks->currentLevelTaskStatEvent)
        ApplyGlow();
}

void Resource::OnDisable() {
    HideGlow();
    spawnPoint.reset();
    RemoveInventory();
    if (auto* spot = MagnetStackPositionController::Instance()) spot->OnGatherResources.UnsubscribeAll(this);
}

void Resource::HandleGather() {
    if (type != ResourceType::LOG || !isActiveAndEnabled()) return;
    if (auto* spot = MagnetStackPositionController::Instance()) spot->AddResource(this, false, 1.0f);
}

void Resource::RegisterInventory() {
    // A piece despawned (or taken out) within the 0.3 s never registers.
    if (!registerPending_ || !isActiveAndEnabled()) return;
    registerPending_ = false;
    if (auto* inventory = InventorySystem::InventoryManager::Instance()) inventory->AddResource(this);
}

void Resource::RemoveInventory() {
    registerPending_ = false;
    if (auto* inventory = InventorySystem::InventoryManager::Instance()) inventory->RemoveResource(this);
}

void Resource::OnReset() {
    collected = false;
    dropped = false;
    completed = false;
}

void Resource::ToggleCollider(bool isEnabled) {
    if (engine::Collider* c = _collider.Get()) c->SetEnabled(isEnabled);
}

// Snaps the roll to one of two rest poses: a local z of 170 becomes 180, while 90 becomes 0.
Vector3 Resource::UprightEuler() const {
    return transform()->localEulerAngles().z > 100 ? Vector3(0, 0, 180) : Vector3(0, 0, 0);
}

// Gives the piece's units back to its slot, 2 for a log or 1 for a plank. Dropping the handle
// afterwards keeps a second call from returning them twice.
void Resource::FreeSpawnPoint() {
    if (auto point = spawnPoint.lock()) point->Remove(Size());
    spawnPoint.reset();
}

bool Resource::Collect(const Vector3& point, const Vector3& rotation, engine::Transform* parent,
                       VehicleType vehicleType, bool isJump) {
    if (!released || collected || dropped) return false;
    collected = true;
    engine::Transform* t = transform();
    t->SetParent(parent, true);
    Tween::Kill(gameObject());
    if (isJump) {
        Tween::LocalRotate(t, rotation, 0.2f);
        Tween::LocalJump(t, point, 2, 1, 0.3f);
    } else {
        Tween::LocalMove(t, point, 0.2f);
        Tween::LocalRotate(t, UprightEuler(), 0.2f);
    }
    // The slot is freed before OnCollected is raised, so listeners already see the room.
    FreeSpawnPoint();
    Tween::Scale(t, scale, 0.2f);
    OnCollected.Raise(this, vehicleType);
    return true;
}

// The piece can still be collected from its new place, since collected stays false. The time
// argument sets the turn and the plain move, but a jump takes a fixed 0.3 s.
bool Resource::Collect(const Vector3& point, engine::Transform* parent, bool isJump, float time) {
    if (!released || collected || dropped) return false;
    engine::Transform* t = transform();
    t->SetParent(parent, true);
    Tween::Kill(gameObject());
    if (isJump)
        Tween::LocalJump(t, point, 3, 1, 0.3f);
    else
        Tween::LocalMove(t, point, time);
    Tween::LocalRotate(t, UprightEuler(), time);
    FreeSpawnPoint();
    OnCollected.Raise(this, VehicleType::Loader);
    Tween::Scale(t, scale, 0.2f);
    return true;
}

// Books the units at once, before the 0.2 s slide ends, so the next search for a slot already
// counts this piece. Room is not checked here, so the caller must pass a slot that fits.
// spawnPoint is not set either, so FreeSpawnPoint will not return these units.
void Resource::Stack(const StackController::Point& point, engine::Transform* parent, bool taskCompleted) {
    if (!point) {
        engine::Log::Warning("Resource '{}': Stack without a slot", gameObject()->name());
        return;
    }
    engine::Transform* t = transform();
    t->SetParent(parent, true);
    Tween::LocalMove(t, point->Position, 0.2f);
    Tween::LocalRotate(t, UprightEuler(), 0.2f);
    point->Add(Size());
    if (taskCompleted) {
        completed = true;
        OnCompleted.Raise(this);
    }
}

// The two completion notices go out as the piece leaves, while callback waits until the 0.3 s jump
// has landed.
void Resource::Use(engine::Transform* point, Callback callback, Callback onCompleted) {
    if (!collected) return;
    if (!point) {
        engine::Log::Warning("Resource '{}': Use without a target", gameObject()->name());
        return;
    }
    engine::Transform* t = transform();
    t->SetParent(nullptr, true);
    Tween::Rotate(t, point->rotation(), 0.3f);
    Tween::Jump(t, point->position(), 2, 1, 0.3f).OnComplete([this, callback] {
        Tween::Kill(gameObject());
        if (callback) callback(this);
    });
    completed = true;
    if (onCompleted) onCompleted(this);
    OnCompleted.Raise(this);
}

// Unlike Use, this does not require a collected piece. onCompleted runs at the start of the
// flight, and callback receives the money amount on landing. The piece is marked completed only
// when taskCompleted is set.
void Resource::Sell(engine::Transform* point, SellCallback callback, bool taskCompleted, Callback onCompleted,
                    std::optional<Vector3> angles) {
    if (!point) {
        engine::Log::Warning("Resource '{}': Sell without a target", gameObject()->name());
        return;
    }
    engine::Transform* t = transform();
    t->SetParent(nullptr, true);
    const Vector3 pointEuler = point->eulerAngles();
    // Without given angles the piece takes x and y from the point and turns its own z back by 90
    // degrees, so a z of 180 ends at 90.
    const Vector3 to = angles ? *angles : Vector3(pointEuler.x, pointEuler.y, t->eulerAngles().z - 90);
    Tween::Rotate(t, to, 0.3f);
    if (onCompleted) onCompleted(this);
    Tween::Jump(t, point->position(), 3, 1, 0.3f).OnComplete([this, callback] {
        if (callback) callback(this, MoneyAmount());
    });
    if (taskCompleted) {
        completed = true;
        OnCompleted.Raise(this);
    }
}

bool Resource::CanJoinOrder() const {
    return isActiveAndEnabled() && released && !collected && !completed && !dropped &&
           !Tween::IsTweening(transform());
}

// Does not test CanJoinOrder, so the caller has to. Raising OnCollected as well lets the former
// holder release the piece just as it does for a loader.
bool Resource::AddToOrder() {
    collected = true;
    FreeSpawnPoint();
    Tween::Scale(transform(), scale, 0.2f);
    OnAddedToOrder.Raise(this);
    OnCollected.Raise(this, VehicleType::Loader);
    return true;
}

// Listeners are told before the piece goes back, while it is still in place.
void Resource::Clear() {
    completed = true;
    OnCompleted.Raise(this);
    ReturnToPool();
}

void Resource::ReturnToPool() {
    // Pieces placed in the scene (a log pile's) never came from the pool: they are destroyed.
    if (engine::Pool::Get().IsPooled(gameObject()))
        engine::Pool::Despawn(gameObject());
    else
        engine::Destroy(gameObject());
}

// Sets the pose directly, with no tween and no event. dropped and completed keep their values, so
// a reused piece needs OnReset as well.
void Resource::Init(const Vector3& point, engine::Transform* parent, bool isReleased, bool isCollected) {
    released = isReleased;
    collected = isCollected;
    engine::Transform* t = transform();
    t->SetParent(parent, false);
    t->SetLocalPosition(point);
    t->SetLocalRotation(engine::math::Identity());
    t->SetLocalScale(scale);
}

void Resource::HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent*) { ApplyGlow(); }

void Resource::ApplyGlow() {
    // Hiding first means that each early return below leaves the glow off.
    HideGlow();
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    if (!tasks || !tasks->currentLevelTaskStatEvent || !tasks->CurrentLevelTaskDataEvent) return;
    if (tasks->CurrentLevelTaskDataEvent->ChapterIndex != 1) return;
    const int index = tasks->TaskStatIndex;
    // Each type has one task index: at 6 only debarked logs glow, and at 7 nothing does.
    const bool hinted =
        (index == 1 && type == ResourceType::LOG) || (index == 6 && type == ResourceType::DEBARKED_LOG) ||
        (index == 10 && type == ResourceType::CANT) || (index == 20 && type == ResourceType::PLANK);
    if (hinted) ShowGlow();
}

void Resource::ShowGlow() {
    engine::MeshRenderer* r = meshRenderer.Get();
    // The glow is the last material, index 1 of two. With a single material, that index would be
    // the wood itself, so such a piece is skipped.
    if (!r || r->materialCount() <= 1) return;
    const int last = r->materialCount() - 1;
    Tween::Kill(r);
    r->SetMaterialColor(last, engine::Color(1, 1, 1, 0));
    engine::Ref<engine::MeshRenderer> ref(r);
    Tween::ColorTo(
        r, [ref, last] { return ref ? ref->GetMaterialColor(last) : engine::Color::Clear(); },
        [ref, last](engine::Color c) {
            if (ref) ref->SetMaterialColor(last, c);
        },
        engine::Color(1, 1, 1, 0.35f), 0.7f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void Resource::HideGlow() {
    engine::MeshRenderer* r = meshRenderer.Get();
    if (!r || r->materialCount() <= 1) return;
    // The glow loop has no end, so it must be killed before the alpha is cleared, or its next step
    // would bring the colour back.
    Tween::Kill(r);
    r->SetMaterialColor(r->materialCount() - 1, engine::Color(1, 1, 1, 0));
}
