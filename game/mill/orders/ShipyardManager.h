#pragma once
// Relays the ship's departure and arrival to the order screens, the HUD ship button and the
// cargo indicators, sails the ship when the orders are sent, and counts each delivery.
#include "game/foundation/Singleton.h"
#include "game/mill/orders/ShipMovementController.h"

class ShipyardManager : public Singleton<ShipyardManager> {
public:
    engine::Event<> OnShipDeparted;
    engine::Event<> OnShipArrived;

    engine::Ref<ShipMovementController> _ship;

    static void Describe(engine::TypeBuilder<ShipyardManager>& t) { t.Field("_ship", &ShipyardManager::_ship); }

    void Awake() override;

    // False without a ship, so nothing is sent.
    bool ShipInHarbour() const;
    ShipMovementController* Ship() const { return _ship.Get(); }
};
