/*
 * Shows the ship's cargo and keeps its saved counts in step with it. ShipStackController finds the
 * container for a resource type and passes the work on; the container owns the saved count and the
 * stack of pieces, and the slot controller draws the floating status above them. Each container
 * gets its record in Awake and rebuilds its pieces from it in Start, so Awake has to run first.
 * Clearing empties both the stack and the saved count, otherwise the old cargo would return at the
 * next start.
 */
#include "game/mill/orders/ShipStackController.h"

#include <algorithm>

#include "engine/core/Pool.h"
#include "game/foundation/DataManager.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/world/items/Resource.h"

TY_REGISTER(ShipSlotController);
TY_REGISTER(ShipSlotContainerController);
TY_REGISTER(ShipStackController);
TY_REGISTER(TransferInteractionPointController);

// --- indicator

void ShipSlotController::Awake() {
    Hide();
    if (ShipyardManager* yard = ShipyardManager::Instance()) yard->OnShipDeparted.Subscribe(this, [this] { Hide(); });
}

void ShipSlotController::Show() {
    if (engine::Transform* t = _slotIndicator.Get()) t->gameObject()->SetActive(true);
}

void ShipSlotController::Hide() {
    if (engine::Transform* t = _slotIndicator.Get()) t->gameObject()->SetActive(false);
}

float ShipSlotController::IndicatorHeight(const StackController& stack, int loaded) {
    const int perRow = stack.RowItemCount();
    // With 4 pieces to a row and 9 loaded there are 2 full rows, so the indicator sits at 3 row
    // steps. From 0 to 7 pieces it stays at 2 steps, as at least one row is assumed. A row size of
    // zero counts as no full rows instead of dividing by it.
    const int rows = perRow > 0 ? loaded / perRow : 0;
    return stack.RowItemStep() * static_cast<float>(std::max(rows, 1) + 1);
}

void ShipSlotController::UpdateSlotIndicator(const StackController& stack, int loaded, int amount, bool completed) {
    // The text and the flag are kept even when no widgets are set, so StatusText and Completed
    // still answer correctly.
    statusText_ = std::to_string(loaded) + "/" + std::to_string(amount);
    completed_ = completed;
    if (engine::Text* text = _slotStatusText.Get()) {
        text->SetText(statusText_);
        text->gameObject()->SetActive(!completed);
    }
    if (engine::Image* bg = _backgroundImage.Get()) bg->color = completed ? _completedSprite : _inpProgressSprite;
    engine::Transform* indicator = _slotIndicator.Get();
    if (!indicator) return;
    // Pieces can arrive faster than the 0.2 second move, so the running move is ended before the
    // next one starts from the current height.
    engine::Tween::Kill(indicator);
    engine::Tween::LocalMoveY(indicator, IndicatorHeight(stack, loaded), 0.2f).SetEase(engine::Ease::OutBack);
}

// --- one cargo stack

void ShipSlotContainerController::Awake() {
    const std::string recordId = id + std::string(engine::EnumName(_targetType));
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<ShipSlotContainerController_Data>(recordId);
    // Without a record from the data manager a standalone one is used, so _data is not null after
    // Awake; RestoreCargo and ClearStacks use it unchecked.
    if (!_data) _data = std::make_shared<ShipSlotContainerController_Data>(recordId);
}

void ShipSlotContainerController::Start() { RestoreCargo(); }

void ShipSlotContainerController::RestoreCargo() {
    StackController* stack = _stack.Get();
    const int count = _data->ResourceCount();
    if (count <= 0) return;
    if (!stack) {
        engine::Log::Warning("ShipSlotContainerController '{}': no stack; {} saved pieces not shown", id, count);
        return;
    }
    const std::string path = std::string("Prefabs/Item/Common/") + engine::EnumName(_targetType);
    // Each round takes a free point and marks it filled with Add, so the next GetPoint call sees
    // the room already used. A failed spawn or a full stack ends the rebuild early and leaves the
    // saved count as it was.
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = engine::Pool::Spawn(path, stack->transform()->position(), engine::math::Identity());
        Resource* piece = go ? go->GetComponent<Resource>() : nullptr;
        if (!piece) {
            engine::Log::Error("ShipSlotContainerController '{}': could not spawn '{}'", id, path);
            return;
        }
        StackController::Point slot = stack->GetPoint(piece->Size(), false);
        if (!slot) {
            engine::Log::Warning("ShipSlotContainerController '{}': {} saved pieces but room for {}", id, count, i);
            // This piece was spawned before the lack of room was known, so it has to go back to
            // the pool.
            engine::Pool::Despawn(go);
            return;
        }
        piece->OnReset();
        piece->Init(slot->Position, stack->transform(), true, false);
        slot->Add(piece->Size());
        piece->SetDropped();
        // The call runs 0.1 seconds later, when the piece may already be gone, so a checked
        // reference is captured and not the raw pointer. The index in the name gives each piece
        // its own pending call.
        engine::Ref<Resource> ref(piece);
        Invoke(
            "RemoveInventory" + std::to_string(i),
            [ref] {
                if (Resource* r = ref.Get()) r->RemoveInventory();
            },
            0.1f);
    }
}

void ShipSlotContainerController::ClearStacks() {
    if (StackController* stack = _stack.Get()) {
        // The pieces are gathered before the first is cleared, so the walk over the children does
        // not depend on that list staying unchanged while pieces leave it.
        std::vector<engine::Ref<Resource>> pieces;
        for (engine::Transform* child : stack->transform()->children())
            if (Resource* r = child->gameObject()->GetComponent<Resource>()) pieces.emplace_back(r);
        // Back to the pool: the cargo is gone, the pieces are reused.
        for (auto& ref : pieces)
            if (Resource* r = ref.Get()) r->Clear();
        stack->Clear();
    }
    // The count is reset even when no stack is set, so cargo that has been delivered is not
    // rebuilt by RestoreCargo.
    _data->SetResourceCount(0);
}

void ShipSlotContainerController::ShowSlotIndicator(int loaded, int amount, bool completed) {
    if (ShipSlotController* slot = _slotController.Get()) slot->Show();
    UpdateSlotIndicator(loaded, amount, completed);
}

void ShipSlotContainerController::UpdateSlotIndicator(int loaded, int amount, bool completed) {
    ShipSlotController* slot = _slotController.Get();
    StackController* stack = _stack.Get();
    if (slot && stack) slot->UpdateSlotIndicator(*stack, loaded, amount, completed);
}

// --- the ship's cargo

ShipSlotContainerController* ShipStackController::GetSlotContainerController(ResourceType type) const {
    // The first container with the type wins, so two containers for one type would leave the
    // second unreachable from here. Unset references are skipped.
    for (const auto& ref : _slotContainers)
        if (ShipSlotContainerController* c = ref.Get(); c && c->TargetType() == type) return c;
    return nullptr;
}

StackController* ShipStackController::GetStackController(ResourceType type) const {
    ShipSlotContainerController* c = GetSlotContainerController(type);
    return c ? c->Stack() : nullptr;
}

void ShipStackController::IncreaseStackResourceCount(ResourceType type) {
    ShipSlotContainerController* c = GetSlotContainerController(type);
    if (!c || !c->Data()) return;
    // This changes only the saved count; the piece itself is not placed on the stack here.
    c->Data()->SetResourceCount(c->Data()->ResourceCount() + 1);
}

void ShipStackController::ShowSlotIndicator(ResourceType type, int panelId, int loadedItemAmount, int orderItemAmount,
                                            bool isCompleted) {
    ShipSlotContainerController* c = GetSlotContainerController(type);
    if (!c) return;
    StackController* stack = c->Stack();
    // The panel id is used directly as an index into the deck places. With 3 places, ids 0 to 2
    // are valid; another id, an unset place or a missing stack leaves the stack where it is, but
    // the indicator is still shown below.
    if (panelId >= 0 && static_cast<size_t>(panelId) < _slotTransforms.size() && _slotTransforms[panelId] && stack) {
        // The stack (its pieces and indicator with it) goes to the slot's place on the deck.
        stack->transform()->SetParent(_slotTransforms[panelId].Get(), true);
        stack->transform()->SetLocalPosition(engine::Vector3(0, 0, 0));
    } else {
        engine::Log::Warning("ShipStackController: no deck place for order slot {}; the {} stack stays", panelId,
                             engine::EnumName(type));
    }
    c->ShowSlotIndicator(loadedItemAmount, orderItemAmount, isCompleted);
}

void ShipStackController::UpdateSlotIndicator(ResourceType type, int loadedItemAmount, int orderItemAmount,
                                              bool isCompleted) {
    if (ShipSlotContainerController* c = GetSlotContainerController(type))
        c->UpdateSlotIndicator(loadedItemAmount, orderItemAmount, isCompleted);
}

void ShipStackController::ClearStacks() {
    for (const auto& ref : _slotContainers)
        if (ShipSlotContainerController* c = ref.Get()) c->ClearStacks();
}
