/*
 * Keeps a stack of wood pieces in step with four saved counts. Awake fetches the map's record,
 * Start spawns pieces from it, and newly won wood takes the same AddResource path but also raises
 * the count. Each stacked piece reports back through two events that both end in Leave, which
 * lowers the count, drops the piece and schedules ReplaceResources to close the gap. A separate
 * component makes a virtual camera follow the warehouse.
 */
#include "game/mill/orders/WarehouseController.h"

#include <algorithm>

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/DataManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/items/Resource.h"

TY_REGISTER(WarehouseController);
TY_REGISTER(WarehouseFocusCameraController);

void WarehouseController::Awake() {
    _resources.clear();
    const std::string id = "Warehouse_" + std::to_string(ForestManager::MapIndex());
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<Warehouse_Data>(id);
    // Start, AddResource and Leave dereference _data without a check, so a new record stands in
    // when there is no DataManager or it returns nothing.
    if (!_data) _data = std::make_shared<Warehouse_Data>(id);
}

void WarehouseController::Start() {
    for (ResourceType type : {ResourceType::LOG, ResourceType::DEBARKED_LOG, ResourceType::CANT, ResourceType::PLANK}) {
        const int count = SavedCount(*_data, type);
        // Passing true for loaded keeps AddSaved from counting these pieces a second time.
        if (count > 0) AddResource(type, count, true);
    }
}

int WarehouseController::SavedCount(const Warehouse_Data& data, ResourceType type) {
    switch (type) {
        case ResourceType::LOG:
            return data.LogCount();
        case ResourceType::DEBARKED_LOG:
            return data.DebarkedLogCount();
        case ResourceType::CANT:
            return data.CantCount();
        case ResourceType::PLANK:
            return data.PlankCount();
    }
    return 0;
}

void WarehouseController::AddSaved(Warehouse_Data& data, ResourceType type, int delta) {
    // Never below zero, even if a piece leaves that the save no longer counts.
    const int next = std::max(0, SavedCount(data, type) + delta);
    switch (type) {
        case ResourceType::LOG:
            data.SetLogCount(next);
            break;
        case ResourceType::DEBARKED_LOG:
            data.SetDebarkedLogCount(next);
            break;
        case ResourceType::CANT:
            data.SetCantCount(next);
            break;
        case ResourceType::PLANK:
            data.SetPlankCount(next);
            break;
    }
}

// Two cants or planks can share a point side by side: the first goes to -0.1 and a later one to
// 0.1 for cants or 0.15 for planks. Other types sit in the centre.
float WarehouseController::Offset(ResourceType type, int unitsBefore) {
    switch (type) {
        case ResourceType::CANT:
            return unitsBefore == 0 ? -0.1f : 0.1f;
        case ResourceType::PLANK:
            return unitsBefore == 0 ? -0.1f : 0.15f;
        default:
            return 0.0f;
    }
}

void WarehouseController::AddResource(ResourceType type, int amount, bool loaded) {
    StackController* stack = _stackController.Get();
    if (!stack) {
        engine::Log::Warning("WarehouseController: no stack; {} pieces not stored", amount);
        return;
    }
    // Asking for 8 pieces with room for 5 spawns 5; a full stack gives 0 and returns below.
    amount = std::min(amount, stack->AmountRemaning());
    if (amount <= 0) return;
    const std::string path = std::string("Prefabs/Item/Common/") + engine::EnumName(type);
    for (int i = 0; i < amount; ++i) {
        engine::GameObject* go = engine::Pool::Spawn(path, transform()->position(), engine::math::Identity());
        Resource* piece = go ? go->GetComponent<Resource>() : nullptr;
        if (!piece) {
            engine::Log::Error("WarehouseController: could not spawn '{}'", path);
            // One failed spawn ends the whole batch, but pieces already stacked stay.
            return;
        }
        // A pooled piece may carry state from its last use, so it is reset before StackPiece
        // collects it.
        piece->Release();
        piece->OnReset();
        if (!loaded) AddSaved(*_data, type, 1);
        StackPiece(piece);
    }
}

void WarehouseController::StackPiece(Resource* piece) {
    StackController* stack = _stackController.Get();
    if (!stack) return;
    // A piece already listed is ignored, or it would hold two places and two sets of
    // subscriptions.
    for (const auto& r : _resources)
        if (r.Get() == piece) return;
    StackController::Point point = stack->GetPoint(piece->Size(), true);
    if (!point) return;
    // Offset needs the units on the point before this piece, so Add waits until the end; a piece
    // that refuses Collect also takes up no room.
    const engine::Vector3 at = point->Position + engine::Vector3(Offset(piece->Type(), point->Count), 0, 0);
    if (!piece->Collect(at, stack->transform(), false, 0.2f)) return;
    piece->OnCollected.Subscribe(this, [this](Resource* r, VehicleType v) { ResourceCollectEvent(r, v); });
    piece->OnAddedToOrder.Subscribe(this, [this](Resource* r) { HandleResourceAddedToOrder(r); });
    _resources.emplace_back(piece);
    point->Add(piece->Size());
}

void WarehouseController::ResourceCollectEvent(Resource* resource, VehicleType) { Leave(resource); }

void WarehouseController::HandleResourceAddedToOrder(Resource* resource) { Leave(resource); }

void WarehouseController::Leave(Resource* resource) {
    if (!resource) return;
    // Dropping both subscriptions first means a piece that is collected and also added to an order
    // leaves once. The list lookup below guards the count in the same way.
    resource->OnCollected.UnsubscribeAll(this);
    resource->OnAddedToOrder.UnsubscribeAll(this);
    auto it = std::find_if(_resources.begin(), _resources.end(),
                           [resource](const engine::Ref<Resource>& r) { return r.Get() == resource; });
    if (it == _resources.end()) return;
    AddSaved(*_data, resource->Type(), -1);
    _resources.erase(it);
    // Restarting the delay lets quick departures share one restacking: pieces leaving at 0.0, 0.2
    // and 0.4 s cause a single run at 0.7 s.
    CancelInvoke(std::string_view(kReplaceResources));
    Invoke(std::string_view(kReplaceResources), 0.3f);
}

void WarehouseController::ReplaceResources() {
    StackController* stack = _stackController.Get();
    if (!stack) return;
    // Dead references must go first, because the loop below uses each piece without a null check.
    std::erase_if(_resources, [](const engine::Ref<Resource>& r) { return !r; });
    // Emptying every point and refilling in list order closes the gaps. As in StackPiece, the
    // offset is read before Add.
    for (auto& p : stack->points) p->Clear();
    for (const auto& ref : _resources) {
        Resource* piece = ref.Get();
        StackController::Point point = stack->GetPoint(piece->Size(), true);
        if (!point) continue;
        const float offset = Offset(piece->Type(), point->Count);
        point->Add(piece->Size());
        engine::Tween::LocalMove(piece->transform(), point->Position + engine::Vector3(offset, 0, 0), 0.2f);
    }
}

void WarehouseFocusCameraController::Awake() {
    if (auto* c = gameObject()->GetComponent<engine::VirtualCamera>()) _camera = engine::Ref<engine::VirtualCamera>(c);
    AddressableManager* delivery = AddressableManager::Instance();
    if (!delivery) {
        // Without the manager no loading event would arrive, so the camera is bound at once.
        Bind();
        return;
    }
    delivery->OnAddressableLoading.Subscribe(this, [this](bool loading) {
        // Binding waits for the first event that reports true, then the subscription is dropped.
        if (!loading || bound_) return;
        if (AddressableManager* d = AddressableManager::Instance()) d->OnAddressableLoading.UnsubscribeAll(this);
        Bind();
    });
}

void WarehouseFocusCameraController::Bind() {
    bound_ = true;
    engine::VirtualCamera* cam = _camera.Get();
    auto* e = engine::Engine::TryCurrent();
    WarehouseController* warehouse = e ? e->FindObjectOfType<WarehouseController>(true) : nullptr;
    if (cam && warehouse) cam->follow = engine::Ref<engine::Transform>(warehouse->transform());
}
