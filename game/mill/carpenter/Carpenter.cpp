/*
 * Moves wood from a loader in the workshop's zone into the stored counts and keeps the furniture
 * orders in step with the ship-order panels. A vehicle entering the trigger is remembered and, if
 * it carries wood, arms the interaction zone; the zone's event sets dropping, and Update then
 * unloads piece by piece. OnResourceFlowChanged moves the doors and OnUpdated refreshes the count
 * labels, so Drop needs to know neither of them. Child components are wired in Awake and the
 * orders screen in Start. The counts live in data, which may be null, and then they read as 0.
 */
#include "game/mill/carpenter/Carpenter.h"

#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/WorldTaps.h"
#include "game/mill/carpenter/CarpenterUI.h"
#include "game/mill/orders/OrderPanelController.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/world/items/InteractionController.h"
#include "game/world/items/Resource.h"
#include "game/world/items/TriggerBox.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(CarpenterVisualController);
TY_REGISTER(CarpenterSystem::Carpenter);

// The closed positions are taken from wherever the doors are when they wake, so the doors must
// stand closed in the scene.
void CarpenterVisualController::Awake() {
    if (engine::Transform* d = door1.Get()) door1ClosedPos = d->localPosition();
    if (engine::Transform* d = door2.Get()) door2ClosedPos = d->localPosition();
}

// Running slides are killed first; otherwise a reversal halfway would leave two tweens moving the
// same door.
void CarpenterVisualController::SetDoorsOpen(bool open) {
    engine::Tween::KillId(kDoor1Tween);
    engine::Tween::KillId(kDoor2Tween);
    const struct {
        engine::Transform* door;
        engine::Transform* opened;
        engine::Vector3 closed;
        const char* id;
    } doors[] = {{door1.Get(), door1OpenedPos.Get(), door1ClosedPos, kDoor1Tween},
                 {door2.Get(), door2OpenedPos.Get(), door2ClosedPos, kDoor2Tween}};
    for (const auto& d : doors) {
        if (!d.door) continue;
        // A door without an opened marker goes to its closed position either way. The marker's
        // local position is given to the door unchanged, so both need the same parent space.
        const engine::Vector3 to = open ? (d.opened ? d.opened->localPosition() : d.closed) : d.closed;
        engine::Tween::LocalMove(d.door, to, kDoorTime).SetId(d.id);
    }
}

namespace CarpenterSystem {

FurnitureOrder::FurnitureOrder(OrderPanelController* panel) : relatedOrderPanelController(panel) {}

// A type with no case here gives 0, just as missing data does.
int Carpenter::Amount(ResourceType type) const {
    switch (type) {
        case ResourceType::LOG: return LogAmount();
        case ResourceType::DEBARKED_LOG: return DebarkedLogAmount();
        case ResourceType::CANT: return CantAmount();
        case ResourceType::PLANK: return PlankAmount();
    }
    return 0;
}

void Carpenter::Awake() {
    carpenterVisualController = GetComponentInChildren<CarpenterVisualController>(true);
    bottomUI = GetComponentInChildren<UI::CarpenterBottomUI>(true);
    triggerBox = GetComponentInChildren<TriggerBox>(true);
    interaction = GetComponentInChildren<InteractionController>(true);
    if (TriggerBox* box = triggerBox.Get())
        box->OnTrigger.Subscribe(this, [this](bool enter, engine::Collider* other) { TriggerEvent(enter, other); });
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, &Carpenter::Dropping);
    OnResourceFlowChanged.Subscribe(this, &Carpenter::ResourceFlow);
    OnUpdated.Subscribe(this, &Carpenter::OnCarpenterUpdated);
    // Tapping the workshop opens the carpenter screen.
    if (auto* tap = GetComponentInChildren<WorldSpaceRaycastTarget>(true))
        tap->OnHit.Subscribe(this, [] {
            if (UI::CarpenterUI* screen = UI::CarpenterUI::Instance()) screen->Show();
        });
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<Carpenter_Data>(Carpenter_Data::kId);
    if (!data) engine::Log::Warning("Carpenter: no DataManager; the counts are not kept");
    // Shows the stored counts at once, before a first drop raises OnUpdated.
    OnCarpenterUpdated();
}

void Carpenter::Start() {
    // The orders screen may wake after the workshop; its panels raise their orders at its start.
    if (OrderUIController* screen = OrderUIController::Instance()) {
        screen->OnOrderDataAvailable.Subscribe(this, &Carpenter::OnOrderDataAvailable);
        screen->OnOrderCleared.Subscribe(this, &Carpenter::OnOrderCleared);
        // Orders raised before the subscription above reached no listener here, so panels that
        // already hold one are read directly. If a panel's event also comes later,
        // CreateFurnitureOrder retires the earlier entry and one order is left.
        for (const auto& ref : screen->OrderPanels())
            if (OrderPanelController* p = ref.Get(); p && p->HasActiveOrder()) CreateFurnitureOrder(p);
    }
}

// The orders screen may already be gone at teardown, hence the check. The base version has to be
// called by hand because this override replaces it.
void Carpenter::OnDestroy() {
    if (OrderUIController* screen = OrderUIController::Instance()) {
        screen->OnOrderDataAvailable.UnsubscribeAll(this);
        screen->OnOrderCleared.UnsubscribeAll(this);
    }
    Singleton<Carpenter>::OnDestroy();
}

// Colliders without the Vehicle tag are ignored. The loader is looked up among the collider's
// parents, since the collider itself may sit on a child object.
void Carpenter::TriggerEvent(bool enter, engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    if (enter) {
        auto* loader = other->gameObject()->GetComponentInParent<VehicleEngine::VehicleLoader>();
        vehicleLoader = loader;
        // Unloading takes from the cab and the trailer, so either carrying wood arms the zone.
        if (loader && loader->HasSellResources())
            if (InteractionController* zone = interaction.Get()) zone->OnEnter(loader);
        return;
    }
    // Leaving undoes the entry: the zone is told, the loader is forgotten so that Update stops,
    // and the doors close through ResourceFlow.
    if (InteractionController* zone = interaction.Get()) zone->OnExit();
    vehicleLoader.Reset();
    dropping = false;
    OnResourceFlowChanged.Raise(false);
}

void Carpenter::Dropping() {
    dropping = true;
    OnResourceFlowChanged.Raise(true);
}

// Drops at most one piece per call. With 2 planks and 1 log aboard and each drop succeeding, the
// first two frames take the planks and the third takes the log.
void Carpenter::Update() {
    VehicleEngine::VehicleLoader* loader = vehicleLoader.Get();
    if (!dropping || !loader) return;
    if (!loader->PlanksIsEmpty()) DropTimber();
    else if (loader->HasSellResources()) DropResource();
}

void Carpenter::DropTimber() { Drop(ResourceType::PLANK); }

// Takes the first type the loader still holds, so the logs run out before debarked logs start, and
// those before cants.
void Carpenter::DropResource() {
    VehicleEngine::VehicleLoader* loader = vehicleLoader.Get();
    if (!loader) return;
    if (!loader->LogsEmpty()) Drop(ResourceType::LOG);
    else if (!loader->DebarkedLogsIsEmpty()) Drop(ResourceType::DEBARKED_LOG);
    else if (!loader->CantsIsEmpty()) Drop(ResourceType::CANT);
}

// Asks the loader to release one piece. It is counted when it leaves, not when it lands, so a
// piece still in flight is already in the stored count.
void Carpenter::Drop(ResourceType type) {
    VehicleEngine::VehicleLoader* loader = vehicleLoader.Get();
    if (!loader) return;
    // The landing callback can run after the workshop is destroyed, so it holds a Ref instead of a
    // bare this; in that case the piece just goes back to its pool.
    engine::Ref<Carpenter> self(this);
    const bool left = loader->Drop(
        dropPoint.Get() ? dropPoint.Get() : transform(), type,
        [self](Resource* piece) {
            if (Carpenter* c = self.Get()) c->Landed(piece);
            else if (piece) piece->ReturnToPool();
        },
        nullptr);
    if (left) Count(type);
    else OnResourceFlowChanged.Raise(false);
    OnUpdated.Raise();
}

// Adds one to the count of the given type, so 7 planks become 8. Without data nothing is stored.
void Carpenter::Count(ResourceType type) {
    if (!data) return;
    switch (type) {
        case ResourceType::PLANK: data->SetPlankAmount(data->PlankAmount + 1); break;
        case ResourceType::LOG: data->SetLogAmount(data->LogAmount + 1); break;
        case ResourceType::DEBARKED_LOG: data->SetDebarkedLogAmount(data->DebarkedLogAmount + 1); break;
        case ResourceType::CANT: data->SetCantAmount(data->CantAmount + 1); break;
        default: break;
    }
}

// Reads the stored total instead of adding one to the label, so the number stays right with
// several pieces in the air.
void Carpenter::Landed(Resource* piece) {
    if (!piece) return;
    if (UI::CarpenterBottomUI* panel = bottomUI.Get()) panel->SetContent(Amount(piece->Type()), piece->Type());
    piece->ReturnToPool();
}

void Carpenter::ResourceFlow(bool started) {
    if (CarpenterVisualController* doors = carpenterVisualController.Get()) doors->SetDoorsOpen(started);
}

void Carpenter::OnCarpenterUpdated() {
    if (UI::CarpenterBottomUI* panel = bottomUI.Get())
        panel->UpdateCounts(LogAmount(), DebarkedLogAmount(), CantAmount(), PlankAmount());
}

void Carpenter::OnOrderDataAvailable(OrderPanelController* panel) { CreateFurnitureOrder(panel); }

void Carpenter::CreateFurnitureOrder(OrderPanelController* panel) {
    if (!panel) return;
    // A panel shows one order at a time: its new order replaces the old furniture order.
    OnOrderCleared(panel);
    auto order = std::make_shared<FurnitureOrder>(panel);
    // The record id depends on the panel alone: the panel with id 3 asks for Furniture_Order_3 for
    // each of its orders. Without a DataManager the order's data stays null and its state reads
    // IDLE.
    const std::string id = "Furniture_Order_" + std::to_string(panel->PanelData().id);
    if (DataManager* dm = DataManager::Instance()) order->data = dm->GetData<FurnitureOrder_Data>(id);
    currentFurnitureOrders.push_back(std::move(order));
}

// Removes by pointer identity; an order that is not in the list changes nothing.
void Carpenter::CompleteFurnitureOrder(const std::shared_ptr<FurnitureOrder>& order) {
    std::erase(currentFurnitureOrders, order);
}

void Carpenter::OnOrderCleared(OrderPanelController* panel) {
    // CompleteFurnitureOrder erases from the live list, which would break a loop over it. The copy
    // also keeps each order alive while it is being removed.
    const auto snapshot = currentFurnitureOrders;
    for (const auto& order : snapshot) {
        OrderPanelController* related = order->relatedOrderPanelController.Get();
        // Orders whose panel no longer exists are dropped too, whichever panel was cleared.
        if (!related || related == panel) CompleteFurnitureOrder(order);
    }
}

}  // namespace CarpenterSystem
