/*
 * Parks pieces in a stacking grid and mirrors the counts of four wood types in a record kept per
 * map index. Awake has to run before Start, because the rebuild reads the record Awake fetched. A
 * piece comes in through AddResource and goes out through Leave, which its own collected and
 * added-to-order events call; a departure then schedules ReplaceResources to close the gaps. The
 * IAPBought flag on a piece decides whether its departure lowers the saved count and whether it
 * can justify the hint. A magnet activation raises OnGatherResources, which leads to that hint
 * after a delay.
 */
#include "game/world/forest/MagnetStackPositionController.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Timer.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/items/Resource.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"

TY_REGISTER(MagnetStackPositionController);

void MagnetStackPositionController::Awake() {
    const std::string id = RecordId(ForestManager::MapIndex());
    if (auto* dm = DataManager::Instance()) _data = dm->GetData<MagnetStackPosition_Data>(id);
    // The fallback keeps _data non-null, since SavedCount and Count use it without a check.
    if (!_data) _data = std::make_shared<MagnetStackPosition_Data>(id);
    auto* e = engine::Engine::TryCurrent();
    _vehicleLoaderPowerUp = e ? e->FindObjectOfType<VehicleEngine::VehicleLoaderPowerUp>(true) : nullptr;
    if (CameraController* cams = CameraController::Instance()) {
        _magnetCamera = cams->FindCamera(kMagnetCamera);
        if (engine::VirtualCamera* cam = _magnetCamera.Get()) cam->follow = transform();
    }
    if (auto* loader = _vehicleLoaderPowerUp.Get())
        loader->OnPowerUpLoader.Subscribe(this, &MagnetStackPositionController::HandlePowerUpLoader);
}

void MagnetStackPositionController::Start() {
    // Rebuilt from the counts; AddResource must not count them a second time.
    for (ResourceType type :
         {ResourceType::LOG, ResourceType::DEBARKED_LOG, ResourceType::CANT, ResourceType::PLANK})
        Rebuild(type, SavedCount(type));
    OnGatherResources.Subscribe(this, &MagnetStackPositionController::HandleGather);
}

int MagnetStackPositionController::SavedCount(ResourceType type) const {
    switch (type) {
        case ResourceType::LOG:
            return _data->LogCount();
        case ResourceType::DEBARKED_LOG:
            return _data->DebarkedLogCount();
        case ResourceType::CANT:
            return _data->CantCount();
        case ResourceType::PLANK:
            return _data->PlankCount();
        // A type without a saved count reads as zero, so Rebuild would place nothing for it.
        default:
            return 0;
    }
}

void MagnetStackPositionController::Rebuild(ResourceType type, int count) {
    const std::string path = std::string("Prefabs/Item/Common/") + engine::EnumName(type);
    int placed = 0;
    for (; placed < count; ++placed) {
        engine::GameObject* go = engine::Pool::Spawn(path, transform()->position(), engine::math::Identity());
        Resource* piece = go ? go->GetComponent<Resource>() : nullptr;
        if (!piece) {
            engine::Log::Warning("MagnetStackPositionController: no piece template {}", path);
            if (go) engine::Pool::Despawn(go);
            return;  // the count stays for a build that has the template
        }
        // The piece comes from a pool, so it is released and reset before it is parked. The
        // IAPBought flag is set here because Leave tests it to take the piece off the count again,
        // and IsHaveResource skips pieces that carry it.
        piece->Release();
        piece->OnReset();
        piece->SetIAPBought(true);
        // AddResource returns nothing, so growth of the list is the only sign that the piece was
        // parked.
        const size_t before = _resources.size();
        AddResource(piece, false, 1.0f);
        if (_resources.size() == before) {
            // The grid is full: a piece that cannot be parked would lie loose and still count.
            engine::Pool::Despawn(go);
            break;
        }
    }
    if (placed < count) {
        engine::Log::Warning(
            "MagnetStackPositionController: the spot holds {} of {} saved {}; the rest leaves {}", placed,
            count, engine::EnumName(type), _data->Id);
        // The delta is negative and brings the record down to what really stands here: with 10
        // saved and 7 placed it is -3, leaving 7. The early return for a missing template skips
        // this on purpose.
        Count(type, placed - count);
    }
}

void MagnetStackPositionController::HandlePowerUpLoader(VehicleEngine::PowerEvent& event, bool magnetActive) {
    // Switching the magnet off arrives here with magnetActive false and is ignored, as are other
    // power-ups.
    if (event.Type != PowerType::Magnet || !magnetActive) return;
    if (CameraController* cams = CameraController::Instance())
        if (engine::VirtualCamera* cam = _magnetCamera.Get()) cams->ShowTaskCamera(cam, 2.0f);
    OnGatherResources.Raise();
}

void MagnetStackPositionController::HandleGather() {
    // The check runs 1.5 seconds later, when this spot may be gone, so it holds a Ref and tests it
    // instead of using a bare this. The current forest is also looked up at that moment, so the
    // hint depends on the forest as it is then, not as it was when the magnet started.
    engine::Ref<MagnetStackPositionController> self(this);
    auto check = [self] {
        MagnetStackPositionController* spot = self.Get();
        ForestManager* manager = ForestManager::Instance();
        TreeSystem::Forest* forest = manager ? manager->CurrentForest() : nullptr;
        if (spot && forest && forest->IsCompleted) spot->SetHint(true);
    };
    GameManager* gm = GameManager::Instance();
    // The game timer is preferred; without one the component's own Invoke gives the same delay.
    if (gm && gm->Timer()) gm->Timer()->Add(this, check, 1.5f);
    else Invoke("GatherHint", check, 1.5f);
}

engine::Vector3 MagnetStackPositionController::Target(const StackController::Point& slot, ResourceType type,
                                                      bool wasEmpty) const {
    engine::Vector3 at = slot->Position;
    float offset = 0;
    // Cants and planks lie side by side in a slot. The first goes to one side and later ones to
    // the other: a cant at x = 2.0 lands at 1.9 in an empty slot and at 2.1 in an occupied one, a
    // plank at 1.9 and then 2.15. Logs and debarked logs stay on the slot's centre.
    if (type == ResourceType::CANT) offset = wasEmpty ? -0.1f : 0.1f;
    else if (type == ResourceType::PLANK) offset = wasEmpty ? -0.1f : 0.15f;
    at.x += offset;  // along the spot's own right axis: slot positions are local to the grid
    return at;
}

// Clamps at zero, so a count of 2 with a delta of -3 becomes 0 and the record never goes negative.
// Types without a saved count are ignored.
void MagnetStackPositionController::Count(ResourceType type, int delta) {
    switch (type) {
        case ResourceType::LOG: _data->SetLogCount(std::max(0, _data->LogCount() + delta)); break;
        case ResourceType::DEBARKED_LOG:
            _data->SetDebarkedLogCount(std::max(0, _data->DebarkedLogCount() + delta));
            break;
        case ResourceType::CANT: _data->SetCantCount(std::max(0, _data->CantCount() + delta)); break;
        case ResourceType::PLANK: _data->SetPlankCount(std::max(0, _data->PlankCount() + delta)); break;
        default: break;
    }
}

// An early return leaves the list and the saved count as they were, which Rebuild relies on to
// notice a piece that was not parked.
void MagnetStackPositionController::AddResource(Resource* piece, bool shouldSave, float time) {
    StackController* grid = _stackController.Get();
    if (!piece || !grid) return;
    // Parking the same piece twice would take a second slot, subscribe twice and could count it
    // twice.
    for (auto& r : _resources)
        if (r.Get() == piece) return;
    StackController::Point slot = grid->GetPoint(piece->Size(), true);
    if (!slot) return;  // full: the piece stays where it is
    // The slot's Count must be read before slot->Add below, because Target needs to know whether
    // the slot was empty before this piece.
    const engine::Vector3 local = Target(slot, piece->Type(), slot->Count == 0);
    if (!piece->Collect(local, grid->transform(), false, time)) return;
    // Subscribed only once Collect has accepted the piece, so a refused one keeps no link to this
    // spot. Both ways out lead to Leave.
    piece->OnCollected.Subscribe(this, [this](Resource* p, VehicleType) { Leave(p); });
    piece->OnAddedToOrder.Subscribe(this, [this](Resource* p) { Leave(p); });
    _resources.emplace_back(piece);
    if (shouldSave) Count(piece->Type(), +1);
    slot->Add(piece->Size());
    if (CameraController* cams = CameraController::Instance())
        cams->SetFollowCameraZoom(static_cast<int>(_resources.size()));
}

void MagnetStackPositionController::Leave(Resource* piece) {
    if (!piece) return;
    // Both subscriptions go at once, so a piece that is collected and later added to an order
    // leaves the record a single time.
    piece->OnCollected.UnsubscribeAll(this);
    piece->OnAddedToOrder.UnsubscribeAll(this);
    // References to destroyed pieces are swept out in the same pass.
    std::erase_if(_resources, [piece](const engine::Ref<Resource>& r) { return !r || r.Get() == piece; });
    // Pieces without the flag are not taken off the record, so they must not have been added with
    // shouldSave.
    if (piece->IAPBought()) Count(piece->Type(), -1);
    // Each departure restarts the wait, so a burst causes one repack: pieces leaving at 0, 0.2 and
    // 0.4 seconds lead to a single repack at 0.7.
    CancelInvoke("ReplaceResources");
    Invoke("ReplaceResources", 0.3f);
}

// Empties the grid and hands out slots again in list order, so the pieces parked longest get the
// first ones. The list and the record are not changed, only positions.
void MagnetStackPositionController::ReplaceResources() {
    StackController* grid = _stackController.Get();
    if (!grid) return;
    grid->Clear();
    for (auto& ref : _resources) {
        Resource* piece = ref.Get();
        if (!piece) continue;
        StackController::Point slot = grid->GetPoint(piece->Size(), true);
        // A piece that finds no slot stays in the list and keeps its present position.
        if (!slot) continue;
        const engine::Vector3 local = Target(slot, piece->Type(), slot->Count == 0);
        slot->Add(piece->Size());
        engine::Tween::LocalMove(piece->transform(), local, 0.2f);
    }
}

// Asks only for pieces without the IAPBought flag; a spot holding nothing but rebuilt pieces
// answers false.
bool MagnetStackPositionController::IsHaveResource() const {
    for (auto& r : _resources)
        if (Resource* piece = r.Get(); piece && !piece->IAPBought()) return true;
    return false;
}

// False hides the hint in every case, while true shows it only if IsHaveResource agrees.
void MagnetStackPositionController::SetHint(bool value) {
    if (engine::GameObject* h = hint.Get()) h->SetActive(value && IsHaveResource());
}
