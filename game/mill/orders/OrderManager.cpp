/*
 * Hands out ship orders, loads wood into them and sends the ship. AssignOrders clears a finished
 * round and gives each unlocked empty panel an order of a type not yet in use; LoadResource then
 * moves pieces from the inventory to the ship; SetSendButtonInteractability enables sending once
 * every order is complete. _generatedResourceTypes holds the types in use during one assignment
 * and is emptied at its end.
 */
#include "game/mill/orders/OrderManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/mill/machines/Machine.h"
#include "game/mill/orders/OrderPanelController.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/mill/orders/ShipStackController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/world/items/Resource.h"

TY_REGISTER(OrderManager);

void OrderManager::Awake() {
    _panelDatas.clear();
    // Copies the rows, skipping null ones.
    for (const auto& row : RecordConfig().OrderPanelDatas)
        if (row) _panelDatas.push_back(*row);
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<OrderManager_Data>(id);
    // From here on _data is not null, which SendShip relies on.
    if (!_data) _data = std::make_shared<OrderManager_Data>(id);
}

void OrderManager::Start() { AssignOrders(); }

// Orders still in progress are kept; only unlocked panels without one are filled.
void OrderManager::AssignOrders() {
    OrderUIController* screen = OrderUIController::Instance();
    if (!screen) {
        engine::Log::Warning("OrderManager '{}': no orders screen; no orders assigned", id);
        return;
    }
    // The last round's reward is still unclaimed, so its orders and totals must stay.
    if (!screen->RewardClaimed()) return;

    const auto& panels = screen->OrderPanels();
    // One dead reference or uncompleted panel makes this false; an empty list counts as completed.
    const bool allCompleted = std::all_of(panels.begin(), panels.end(), [](const engine::Ref<OrderPanelController>& p) {
        return p && p->IsCompleted();
    });
    if (allCompleted) {
        for (const auto& ref : panels)
            if (OrderPanelController* p = ref.Get(); p && p->IsUnlocked() && p->HasOrder()) p->ClearOrder();
        if (ShipViewController* view = ShipViewController::Instance()) view->ClearOrders();
        screen->ClearTotalReward();
        screen->ClearDeliveryTime();
        screen->ClearCompletedOrderCounter();
    }

    // Must follow the clearing above and come before the loops below, which read the panels.
    screen->Init();

    // Two orders of one type would share one cargo stack: a kept order's type is not drawn again.
    for (const auto& ref : screen->OrderPanels())
        if (OrderPanelController* p = ref.Get(); p && p->HasOrder()) _generatedResourceTypes.push_back(p->ResourceType());
    for (const auto& ref : screen->OrderPanels()) {
        OrderPanelController* p = ref.Get();
        if (!p || !p->IsUnlocked() || p->HasOrder()) continue;
        std::optional<OrderItem> order = GetOrder();
        if (!order) break;  // every wood type is on a panel: the rest stay empty
        p->SetOrderItem(*order, false);
    }
    // The button starts off for the new round; SetSendButtonInteractability() works it out again.
    screen->SetSendButtonInteractability(false);
    ClearGeneratedResourceTypes();
}

// Empty when no type is left to order. The steps depend on each other: the amount needs the type,
// the money reward needs the amount, and the gear reward is worked out from the money reward.
std::optional<OrderItem> OrderManager::GetOrder() {
    std::optional<ResourceType> type = GetResourceType();
    if (!type) return std::nullopt;
    const GameConfig& config = RecordConfig();
    const ResourceStats stats = config.GetResourceStats(*type, ResourceTier::COMMON);
    OrderItem order;
    order.resourceType = *type;
    order.resourceName = stats.Name;
    order.amount = GetResourceAmount(*type);
    order.reward = RewardFor(stats.MoneyAmount, order.amount, config.OrderResourcePriceMoneyMultiplier);
    order.gearReward = GearRewardFor(order.reward, config.OrderResourceGearRewardRate);
    order.countryId = GetOrderCountry();
    return order;
}

// Logs need no machine. For other wood a single machine is enough, if it has no unlock listener,
// its listener is unlocked or its current spot is.
bool OrderManager::MillMakes(ResourceType type) {
    if (type == ResourceType::LOG) return true;
    for (MachineSystem::Machine* m : engine::Engine::Current().FindObjectsOfType<MachineSystem::Machine>(true)) {
        if (m->resource != type) continue;
        const UnlockSystem::UnlockListener* l = m->GetComponent<UnlockSystem::UnlockListener>();
        if (!l) return true;  // a machine without a pad is always there
        const UnlockSystem::UnlockController* spot = l->CurrentController();
        if (l->IsUnlocked() || (spot && spot->Unlocked())) return true;
    }
    return false;
}

std::optional<ResourceType> OrderManager::GetResourceType() {
    // Only wood the mill can make now is ordered: an order for planks before the resaw is
    // bought would keep the ship in the harbour.
    std::vector<ResourceType> left;
    for (ResourceType t : {ResourceType::LOG, ResourceType::DEBARKED_LOG, ResourceType::CANT, ResourceType::PLANK})
        if (std::find(_generatedResourceTypes.begin(), _generatedResourceTypes.end(), t) == _generatedResourceTypes.end() &&
            MillMakes(t))
            left.push_back(t);
    if (left.empty()) return std::nullopt;
    // Range leaves out its upper bound, so the index stays inside the list.
    const ResourceType pick = left[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(left.size())))];
    // Noted at once, so the next GetOrder in the same assignment can't draw this type again.
    _generatedResourceTypes.push_back(pick);
    return pick;
}

// Turns an order size n, counted in planks, into pieces of the type, rounded up. For n = 20 that
// is 4 logs (20 / 6 = 3.33), 7 cants (20 / 3 = 6.67) or 20 planks.
int OrderManager::AmountFor(ResourceType type, int n) {
    // Divides as double: integer division would drop the fraction before ceil could round it up.
    const auto up = [n](int d) { return static_cast<int>(std::ceil(static_cast<double>(n) / d)); };
    switch (type) {
        case ResourceType::LOG:
        case ResourceType::DEBARKED_LOG:
            return up(6);
        case ResourceType::CANT:
            return up(3);
        case ResourceType::PLANK:
            return n;
    }
    // Reached by types the switch doesn't name: n = 20 gives 3.
    return up(9);
}

int OrderManager::GetResourceAmount(ResourceType type) const {
    const GameConfig& config = RecordConfig();
    // The maximum itself is not drawn: 10 and 20 give 10 to 19. When the maximum is not above the
    // minimum, the size is the minimum.
    const int n = config.MaxOrderSize > config.MinOrderSize
                      ? engine::Random::Range(config.MinOrderSize, config.MaxOrderSize)
                      : config.MinOrderSize;
    return AmountFor(type, n);
}

int OrderManager::GetOrderCountry() const {
    const int rows = static_cast<int>(RecordConfig().DeliveryDetailsDatas.size());
    // Falls back to 0 when there are no destination rows.
    return rows > 0 ? engine::Random::Range(0, rows) : 0;
}

void OrderManager::SetSendButtonInteractability() {
    OrderUIController* screen = OrderUIController::Instance();
    if (!screen) return;
    // Switched off first, so every early return below leaves it off.
    screen->SetSendButtonInteractability(false);
    ShipyardManager* yard = ShipyardManager::Instance();
    if (!yard || !yard->ShipInHarbour() || screen->OrderPanels().empty()) return;
    bool anyUnlocked = false;
    for (const auto& ref : screen->OrderPanels()) {
        OrderPanelController* p = ref.Get();
        // A slot left empty (no wood the mill makes was left to order) doesn't hold the ship.
        if (!p || !p->IsUnlocked() || !p->HasOrder()) continue;
        // One unfinished order keeps the ship. With a locked panel, an empty one and two completed
        // ones, the button comes on.
        if (!p->IsCompleted()) return;
        anyUnlocked = true;
    }
    // Without a single order there is nothing to send, so the button stays off.
    if (anyUnlocked) screen->SetSendButtonInteractability(true);
}

void OrderManager::SendShip() {
    ShipyardManager* yard = ShipyardManager::Instance();
    // Guards against a send while the ship is away.
    if (!yard || !yard->ShipInHarbour()) return;
    // Raised before the counter goes up, so handlers still see the count without this voyage.
    OnAllOrdersCompleted.Raise();
    _data->SetOrderCounter(_data->OrderCounter() + 1);
    const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
    engine::Platform().analytics().Design("Order:Order_count: " + std::to_string(_data->OrderCounter()) +
                                          "_Ship_send_at_day:" + std::to_string(level));
}

// Moves one piece from the inventory to the ship and counts it for the panel. Every check comes
// before the first change, so on false the piece, the inventory and the panel are untouched.
bool OrderManager::LoadResource(OrderPanelController* panel, Resource* resource) {
    if (!panel || !resource) return false;
    ShipStackController* cargo = ShipStackController::Instance();
    StackController* stack = cargo ? cargo->GetStackController(resource->Type()) : nullptr;
    // Null when there is no ship stack, no stack for this type or no free place; all three end in
    // the warning below. A slot therefore also proves that cargo and stack are set.
    StackController::Point slot = stack ? stack->GetPoint(resource->Size(), false) : nullptr;
    if (!slot) {
        engine::Log::Warning("OrderManager '{}': no free place on the ship for a {}; not loaded", id,
                             engine::EnumName(resource->Type()));
        return false;
    }
    resource->Stack(slot, stack->transform(), true);
    resource->RemoveInventory();
    // Must come before UpdateSlotIndicator, which is given the panel's new amount and completion.
    panel->IncreaseLoadedResourceAmount();
    cargo->IncreaseStackResourceCount(resource->Type());
    cargo->UpdateSlotIndicator(resource->Type(), panel->LoadedResourceAmount(), panel->OrderItemAmount(),
                               panel->IsCompleted());
    return true;
}

// Gives "45.5 secs" for 45.5, "2 mins" for 120 and "1:30 mins" for 90.
std::string OrderManager::FormatDeliveryTime(float seconds) {
    // Rounded to thousandths, which hides float noise: 0.1f widened to double would otherwise
    // print as 0.10000000149.
    const double total = std::round(static_cast<double>(seconds) * 1000.0) / 1000.0;
    const long long m = static_cast<long long>(std::floor(total / 60.0));
    if (m <= 0) return fmt::format("{}", total) + " secs";
    // Whole seconds only, so 120.4 has none left over and reads "2 mins".
    const long long s = static_cast<long long>(std::floor(total - static_cast<double>(m) * 60.0));
    if (s <= 0) return std::to_string(m) + " mins";
    return std::to_string(m) + ":" + std::to_string(s) + " mins";
}
