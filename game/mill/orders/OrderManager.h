#pragma once
// The rules of ship orders on a map: random orders for the unlocked slots, loading a piece into
// the ship's cargo for a slot, when the send button may be pressed, and sending the ship.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/Singleton.h"
#include "game/mill/orders/OrderData.h"
#include "game/mill/orders/OrderItem.h"
#include "game/mill/orders/OrderManager_Data.h"

class OrderPanelController;
class Resource;

class OrderManager : public Singleton<OrderManager> {
public:
    // Before the orders screen, so the first pass builds its panels before it sets up the ship.
    static constexpr int kExecutionOrder = -1;

    // Raised by SendShip; the shipyard sails the ship on it.
    engine::Event<> OnAllOrdersCompleted;

    std::string id;
    std::string panelId;

    static void Describe(engine::TypeBuilder<OrderManager>& t) {
        t.Field("id", &OrderManager::id).Field("panelId", &OrderManager::panelId);
    }

    void Awake() override;
    void Start() override;

    const std::vector<OrderPanelData>& PanelDatas() const { return _panelDatas; }
    const std::string& PanelId() const { return panelId; }
    int CompletedOrderCount() const { return _data ? _data->OrderCounter() : 0; }

    void AssignOrders();
    void SetSendButtonInteractability();
    void SendShip();
    // Puts `resource`, already taken for the order of `panel`, into the ship's cargo. False (the
    // piece stays where it is) when the cargo stack of its type has no free place.
    bool LoadResource(OrderPanelController* panel, Resource* resource);
    void ClearGeneratedResourceTypes() { _generatedResourceTypes.clear(); }

    // A new order, or none when every wood type is taken in this pass or by a kept order.
    std::optional<OrderItem> GetOrder();
    // Pieces asked of a type for a draw n (the table of the order rules).
    static int AmountFor(ResourceType type, int n);
    // Money and gears of `amount` pieces worth `price` each.
    static int RewardFor(int price, int amount, int multiplier) { return price * (amount * multiplier); }
    static int GearRewardFor(int reward, int rate) { return rate == 0 ? 0 : reward / rate; }

    static std::string FormatDeliveryTime(float seconds);

private:
    std::optional<ResourceType> GetResourceType();
    // Wood the mill can make now: logs always, a machine's output once its pad is bought.
    static bool MillMakes(ResourceType type);
    int GetResourceAmount(ResourceType type) const;
    int GetOrderCountry() const;

    std::vector<ResourceType> _generatedResourceTypes;
    std::shared_ptr<OrderManager_Data> _data;
    std::vector<OrderPanelData> _panelDatas;
};
