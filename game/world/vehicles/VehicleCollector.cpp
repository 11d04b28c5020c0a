/*
 * Holds the wood carried on the loader or trailer: it takes pieces in up to a capacity, stacks
 * them on a grid, and gives them up to a sale, a drop point or an order. The resources list keeps
 * the whole load in order of collection, and four lists by type hold the same pieces, so a piece
 * must enter and leave both together. The grid tracks the places taken by size, and isFull caches
 * its verdict for Collect. Prune has to run before a piece is read from a list, because pieces can
 * be destroyed elsewhere.
 */
#include "game/world/vehicles/VehicleCollector.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Pool.h"
#include "engine/core/Resources.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"

TY_REGISTER(VehicleEngine::VehicleCollector);

namespace VehicleEngine {

using engine::Tween;
using engine::Vector3;

namespace {
// The payload's first value as a whole number of places, when it is one.
std::optional<int> Places(const Monetization::AdValues& values) {
    auto amount = Monetization::AdNumber(values, 0);
    // A value that is not finite or lies beyond a million either way is refused, since converting
    // a number out of int's range is undefined. The cast cuts the fraction off: 2.9 gives 2.
    if (!amount || !std::isfinite(*amount) || std::abs(*amount) > 1e6) return std::nullopt;
    return static_cast<int>(*amount);
}

constexpr float kPlankLow = -0.1f;
constexpr float kPlankHigh = 0.15f;
constexpr const char* kCircleEffect = "Prefabs/Effects/Circle";
}  // namespace

void VehicleCollector::Awake() { Init(); }

void VehicleCollector::Init() {
    auto* e = engine::Engine::TryCurrent();
    vehicleLoader = e ? e->FindObjectOfType<VehicleLoader>(true) : nullptr;
    stackController = GetComponentInChildren<StackController>(true);
    if (!stackController) engine::Log::Warning("VehicleCollector '{}': no stack grid", gameObject()->name());
    resources.clear();
    logs.clear();
    debarkedLogs.clear();
    cants.clear();
    planks.clear();
}

void VehicleCollector::Start() {
    currentCapacity = RecordConfig().LoaderCapacity;
    VehicleLoader* loader = vehicleLoader.Get();
    if (VehicleUpgrade* upgrade = loader ? loader->Upgrade() : nullptr)
        upgrade->OnUpgraded.Subscribe(this, &VehicleCollector::HandleUpgraded);
    SetCounted(BaseCapacity());
    if (auto* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.Subscribe(this, &VehicleCollector::OnVehicleCapacityReward);
        ads->OnReset.Subscribe(this, &VehicleCollector::OnVehicleCapacityRewardReset);
    }
    // The permanent extra capacity.
    rewardCapacity = kPermanentExtraCapacity;
    // The extra is kept in rewardCapacity as well, because HandleUpgraded rebuilds the total from
    // BaseCapacity plus rewardCapacity and would otherwise lose it.
    SetCounted(currentCapacity + kPermanentExtraCapacity);
    isFull = false;
    if (VehicleLoaderPowerUp* power = loader ? loader->VehicleLoaderPower() : nullptr) {
        power->isMaxCapacity = true;
        power->ShowMaxCapacityModel();
    }
    OnUpdated.Raise();
}

void VehicleCollector::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.UnsubscribeAll(this);
        ads->OnReset.UnsubscribeAll(this);
    }
}

int VehicleCollector::BaseCapacity() const {
    int capacity = RecordConfig().LoaderCapacity;
    VehicleLoader* loader = vehicleLoader.Get();
    VehicleUpgrade* upgrade = loader ? loader->Upgrade() : nullptr;
    // Level 1 adds nothing, and the step loses its fraction before it is multiplied: 10
    // configured, level 4 and a step of 2.5 give 10 + 3 * 2 = 16.
    if (auto* line = upgrade ? upgrade->FindEvent(UpgradeType::Capacity) : nullptr; line && line->stats)
        capacity += (line->CurrentLevel() - 1) * static_cast<int>(line->stats->AmountOfIncrease);
    return capacity;
}

void VehicleCollector::SetCounted(int capacity) {
    // The number is kept here and in the grid together; Capacity reads the grid and uses this copy
    // only when there is none.
    currentCapacity = capacity;
    if (StackController* grid = stackController.Get()) grid->SetCapacity(capacity);
}

int VehicleCollector::Capacity() const {
    const StackController* grid = stackController.Get();
    return grid ? grid->Capacity() : currentCapacity;
}

bool VehicleCollector::Unlimited() const {
    return RecordConfig().LoaderCapacityUnlimited || isMagnetPower || _isExtraAdMagnet;
}

void VehicleCollector::HandleUpgraded(VehicleUpgrade::UpgradeEvent* line) {
    if (!line || !line->stats || line->stats->Type != UpgradeType::Capacity) return;
    // Rebuilt from the parts and not raised by one step, so handling the same event twice cannot
    // count a level twice.
    SetCounted(BaseCapacity() + rewardCapacity);
    isFull = false;
    OnUpdated.Raise();
}

void VehicleCollector::OnVehicleCapacityReward(AdType type, const Monetization::AdValues& values) {
    if (type != AdType::TOOLBOX_VEHICLE_CAPACITY) return;
    auto amount = Places(values);
    if (!amount) {
        engine::Log::Warning("VehicleCollector: capacity reward without an amount, ignored");
        return;
    }
    const int n = *amount;
    // The bonus goes into three counts: rewardCapacity to survive an upgrade, toolboxBonus_ to be
    // taken back on reset, and the current total. Rewards add up: 5 and then 3 leave 8 for a
    // single reset to remove.
    rewardCapacity += n;
    toolboxBonus_ += n;
    SetCounted(currentCapacity + n);
    isFull = false;
    isRewarded = true;
    OnUpdated.Raise();
}

void VehicleCollector::OnVehicleCapacityRewardReset(AdType type, const Monetization::AdValues&) {
    if (type != AdType::TOOLBOX_VEHICLE_CAPACITY || !isRewarded) return;
    // Takes back exactly the bonus held, whatever amount the reset carries: a kiosk whose
    // percent changed, or a second kiosk, would otherwise leave places behind for good.
    const int n = toolboxBonus_;
    toolboxBonus_ = 0;
    rewardCapacity -= n;
    SetCounted(currentCapacity - n);
    isRewarded = false;
    OnUpdated.Raise();
}

bool VehicleCollector::IsEmpty(ResourceType type) const {
    switch (type) {
        case ResourceType::LOG:
            return logs.empty();
        case ResourceType::DEBARKED_LOG:
            return debarkedLogs.empty();
        case ResourceType::CANT:
            return cants.empty();
        case ResourceType::PLANK:
            return planks.empty();
    }
    return true;
}

std::vector<engine::Ref<Resource>>* VehicleCollector::ListOf(ResourceType type) {
    switch (type) {
        case ResourceType::LOG:
            return &logs;
        case ResourceType::DEBARKED_LOG:
            return &debarkedLogs;
        case ResourceType::CANT:
            return &cants;
        case ResourceType::PLANK:
            return &planks;
    }
    return nullptr;
}

bool VehicleCollector::Carries(const Resource* piece) const {
    return std::any_of(resources.begin(), resources.end(),
                       [piece](const engine::Ref<Resource>& r) { return r == piece; });
}

// Pieces destroyed (not pooled) behind our back drop out of every list.
void VehicleCollector::Prune() {
    // Sell, Drop and ReplaceResources use the pieces they read without a null check and rely on
    // this having just run.
    auto gone = [](const engine::Ref<Resource>& r) { return !r; };
    std::erase_if(resources, gone);
    std::erase_if(logs, gone);
    std::erase_if(debarkedLogs, gone);
    std::erase_if(cants, gone);
    std::erase_if(planks, gone);
    std::erase_if(orderSubscriptions_, [](const auto& s) { return !s.first; });
}

void VehicleCollector::Unlist(Resource* piece) {
    auto same = [piece](const engine::Ref<Resource>& r) { return r == piece; };
    // Both lists and the subscription go together; a subscription left behind would still call
    // HandleAddedToOrder for a piece no longer carried.
    if (auto* list = ListOf(piece->Type())) std::erase_if(*list, same);
    std::erase_if(resources, same);
    for (auto it = orderSubscriptions_.begin(); it != orderSubscriptions_.end(); ++it)
        if (it->first == piece) {
            piece->OnAddedToOrder.Unsubscribe(it->second);
            orderSubscriptions_.erase(it);
            break;
        }
}

void VehicleCollector::FreeLastPoint(int size) {
    // The grid picks the place to free without being told the piece, so it need not be the one the
    // piece stood on. ReplaceResources puts the others in order after a drop or an order.
    if (StackController* grid = stackController.Get())
        if (auto point = grid->FindPoint(true)) point->Remove(size);
}

void VehicleCollector::PlaySound(const char* name) const {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem(name)) item->Play();
}

bool VehicleCollector::Collect(Resource* piece, bool isMagnet) {
    if (!piece) return false;
    if (isFull && !isMagnet) return false;
    // AddResource reads this through Unlimited, so it has to be set first; it is what lets a
    // magnet pickup past a full stack.
    _isExtraAdMagnet = isMagnet;
    if (!piece->IsReleased()) return false;
    if (isMagnetPower) {
        if (piece->Type() != ResourceType::LOG) return false;
        if (engine::Resources::Exists(kCircleEffect, ".prefab.json"))
            if (engine::GameObject* fx = engine::Pool::Spawn(kCircleEffect, piece->transform()->position(),
                                                             engine::math::Euler(-90, 0, 0)))
                engine::Pool::Despawn(fx, 0.6f);
    }
    return AddResource(piece);
}

bool VehicleCollector::AddResource(Resource* piece) {
    StackController* grid = stackController.Get();
    engine::Transform* parent = stackPoint.Get();
    if (!grid || !parent) {
        engine::Log::Warning("VehicleCollector '{}': no grid or stack point, piece left",
                             gameObject()->name());
        return false;
    }
    Prune();
    const bool unlimited = Unlimited();
    // A piece already carried is not placed or listed twice, yet the call still counts as a
    // success and renews the timer.
    if (!Carries(piece)) {
        auto slot = grid->GetPoint(piece->Size(), unlimited);
        if (!slot) return false;
        Vector3 target = slot->Position;
        if (piece->Type() == ResourceType::PLANK) {
            const float offset = slot->Count == 0 ? kPlankLow : kPlankHigh;
            target += isTrailer ? Vector3(offset, 0, 0) : Vector3(0, offset, 0);
        }
        // On the loader a piece keeps the side it is turned to: 270 degrees becomes -90, the same
        // heading, and 80 becomes 90, which avoids a half turn on the way in.
        Vector3 rotation;
        if (isTrailer)
            rotation = Vector3(90, 0, 0);
        else
            rotation =
                piece->transform()->localEulerAngles().z > 100 ? Vector3(0, 0, -90) : Vector3(0, 0, 90);
        // The piece can still refuse; lists, subscription and grid are touched only after it
        // agrees, so a refusal leaves no trace in them.
        if (!piece->Collect(target, rotation, parent, VehicleType::Loader, true)) return false;
        if (auto* list = ListOf(piece->Type())) list->emplace_back(piece);
        orderSubscriptions_.emplace_back(
            piece, piece->OnAddedToOrder.Subscribe(this, &VehicleCollector::HandleAddedToOrder));
        resources.emplace_back(piece);
        slot->Add(piece->Size());
        if (CameraController* cams = CameraController::Instance())
            cams->SetFollowCameraZoom(static_cast<int>(resources.size()));
    }
    if (grid->CheckCapacity(unlimited) && !isFull) isFull = true;
    // Each pickup restarts the wait, so the magnet window closes 0.3 s after the last piece.
    CancelInvoke(&VehicleCollector::CancelExtraAdMagnet);
    Invoke(&VehicleCollector::CancelExtraAdMagnet, 0.3f);
    OnUpdated.Raise();
    PlaySound("CollectWood");
    return true;
}

bool VehicleCollector::Sell(engine::Transform* point, Vector3 angles, Resource::SellCallback callback,
                            Resource::Callback onCompleted) {
    Prune();
    if (resources.empty()) return false;
    if (!point) {
        engine::Log::Warning("VehicleCollector '{}': Sell without a target", gameObject()->name());
        return false;
    }
    // The newest piece goes first, whatever its type, and Prune has made sure it still exists.
    Resource* piece = resources.back().Get();
    piece->Sell(point, std::move(callback), true, std::move(onCompleted), angles);
    FreeLastPoint(piece->Size());
    Unlist(piece);
    // Tested again after the place is freed, or Collect would go on refusing pieces.
    if (StackController* grid = stackController.Get()) isFull = grid->CheckCapacity(Unlimited());
    PlaySound("DropWood");
    OnUpdated.Raise();
    return true;
}

bool VehicleCollector::Drop(engine::Transform* point, ResourceType type, Resource::Callback callback,
                            Resource::Callback onCompleted) {
    Prune();
    auto* list = ListOf(type);
    if (resources.empty() || !list || list->empty()) return false;
    if (!point) {
        engine::Log::Warning("VehicleCollector '{}': Drop without a target", gameObject()->name());
        return false;
    }
    // The newest piece of this type may come from the middle of the load: of log, cant, log,
    // dropping a cant takes the second.
    Resource* piece = list->back().Get();
    piece->Use(point, std::move(callback), std::move(onCompleted));
    FreeLastPoint(piece->Size());
    Unlist(piece);
    if (StackController* grid = stackController.Get()) isFull = grid->CheckCapacity(Unlimited());
    OnUpdated.Raise();
    PlaySound("DropWood");
    // Waiting 0.3 s from the last drop lets a quick series of drops cause one new layout and not
    // one each.
    CancelInvoke(&VehicleCollector::ReplaceResources);
    Invoke(&VehicleCollector::ReplaceResources, 0.3f);
    return true;
}

void VehicleCollector::HandleAddedToOrder(Resource* piece) {
    if (!piece) return;
    for (auto it = orderSubscriptions_.begin(); it != orderSubscriptions_.end(); ++it)
        if (it->first == piece) {
            piece->OnAddedToOrder.Unsubscribe(it->second);
            orderSubscriptions_.erase(it);
            break;
        }
    Prune();
    if (resources.empty() || !Carries(piece)) return;
    FreeLastPoint(piece->Size());
    Unlist(piece);
    if (StackController* grid = stackController.Get()) isFull = grid->CheckCapacity(Unlimited());
    // Comes after isFull is updated, as the warning tint is chosen from it.
    CheckCapacity();
    OnUpdated.Raise();
    CancelInvoke(&VehicleCollector::ReplaceResources);
    Invoke(&VehicleCollector::ReplaceResources, 0.3f);
}

void VehicleCollector::ReplaceResources() {
    StackController* grid = stackController.Get();
    if (!grid) return;
    Prune();
    // Emptied and then refilled in order of collection, which closes the gaps left by pieces taken
    // out of the middle.
    grid->Clear();
    for (auto& ref : resources) {
        Resource* piece = ref.Get();
        // Asks without a limit, since the load can exceed the counted capacity after a magnet
        // pickup or a bonus reset; a limited search could leave carried pieces without a place.
        auto slot = grid->GetPoint(piece->Size(), true);
        if (!slot) continue;
        Vector3 target = slot->Position;
        if (piece->Type() == ResourceType::PLANK) {
            const float offset = slot->Count == 0 ? kPlankHigh : kPlankLow;
            target += isTrailer ? Vector3(offset, 0, 0) : Vector3(0, offset, 0);
        }
        slot->Add(piece->Size());
        Tween::LocalMove(piece->transform(), target, 0.2f);
    }
}

void VehicleCollector::CheckCapacity() { MeshSetFull(); }

void VehicleCollector::MeshSetFull() {
    for (auto& ref : meshes) {
        engine::MeshRenderer* mesh = ref.Get();
        if (!mesh || mesh->materialCount() < 2) continue;
        // An earlier endless blink has to stop first, or it would run on after the stack has room
        // again.
        Tween::Kill(mesh);
        mesh->SetMaterialColor(1, engine::Color(1, 0, 0, 0));
        if (!isFull) continue;
        // The tween runs on long after this call, so its lambdas hold a Ref that turns null when
        // the mesh is destroyed.
        engine::Ref<engine::MeshRenderer> keep(mesh);
        Tween::ColorTo(
            mesh, [keep] { return keep ? keep->GetMaterialColor(1) : engine::Color::Clear(); },
            [keep](engine::Color c) {
                if (keep) keep->SetMaterialColor(1, c);
            },
            engine::Color(1, 0, 0, 0.5f), 0.5f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void VehicleCollector::ForgetAll() {
    // Unsubscribed before the lists are cleared, as the ids are lost with them; the pieces
    // themselves are neither moved nor destroyed here.
    for (auto& [ref, id] : orderSubscriptions_)
        if (Resource* piece = ref.Get()) piece->OnAddedToOrder.Unsubscribe(id);
    orderSubscriptions_.clear();
    resources.clear();
    logs.clear();
    debarkedLogs.clear();
    cants.clear();
    planks.clear();
    if (StackController* grid = stackController.Get()) grid->Clear();
}

}  // namespace VehicleEngine
