/*
 * Once all orders are complete, a ship still in harbour is sent away; its own departure event then
 * comes back here, is passed on and counts the delivery.
 */
#include "game/mill/orders/ShipyardManager.h"

#include "game/mill/orders/OrderManager.h"
#include "game/progression/tasks/LevelTaskManager.h"

TY_REGISTER(ShipyardManager);

void ShipyardManager::Awake() {
    // Subscribed before the ship check; the handler looks the ship up again at each call.
    if (OrderManager* orders = OrderManager::Instance())
        orders->OnAllOrdersCompleted.Subscribe(this, [this] {
            if (ShipMovementController* ship = _ship.Get(); ship && ship->IsInHarbour()) ship->SailAway();
        });
    ShipMovementController* ship = _ship.Get();
    if (!ship) {
        engine::Log::Error("ShipyardManager '{}': no ship; orders can't be sent", gameObject()->name());
        return;
    }
    // Listeners hear of the departure before the task is counted.
    ship->OnShipDeparted.Subscribe(this, [this] {
        OnShipDeparted.Raise();
        if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->Process(TaskType::MAKE_SHIP_DELIVERY);
    });
    ship->OnShipArrived.Subscribe(this, [this] { OnShipArrived.Raise(); });
}

bool ShipyardManager::ShipInHarbour() const {
    const ShipMovementController* ship = _ship.Get();
    return ship && ship->IsInHarbour();
}
