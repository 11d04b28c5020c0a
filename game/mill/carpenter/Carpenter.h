#pragma once
// The carpenter's workshop: the loader stands still in its zone, the doors slide open and the
// workshop takes its wood one piece a frame, planks first; the counts show on the panel under
// it and are kept in the save. Each ship order shown gets a furniture order for the screen.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/foundation/Singleton.h"
#include "game/mill/machines/Carpenter_Data.h"
#include "game/world/items/ResourceStats.h"

class InteractionController;
class TriggerBox;
class OrderPanelController;
class Resource;
namespace VehicleEngine {
class VehicleLoader;
}

// The two sliding doors of the workshop.
class CarpenterVisualController : public engine::Component {
public:
    static constexpr float kDoorTime = 0.3f;
    static constexpr const char* kDoor1Tween = "CarpenterDoor_1";
    static constexpr const char* kDoor2Tween = "CarpenterDoor_2";

    engine::Ref<engine::Transform> door1, door2, door1OpenedPos, door2OpenedPos;
    engine::Vector3 door1ClosedPos{0, 0, 0}, door2ClosedPos{0, 0, 0};

    static void Describe(engine::TypeBuilder<CarpenterVisualController>& t) {
        t.Field("door1", &CarpenterVisualController::door1)
            .Field("door2", &CarpenterVisualController::door2)
            .Field("door1OpenedPos", &CarpenterVisualController::door1OpenedPos)
            .Field("door2OpenedPos", &CarpenterVisualController::door2OpenedPos);
    }

    void Awake() override;
    void SetDoorsOpen(bool open);
};

namespace CarpenterSystem {

namespace UI {
class CarpenterBottomUI;
}

class FurnitureOrder {
public:
    explicit FurnitureOrder(OrderPanelController* panel);
    std::shared_ptr<FurnitureOrder_Data> data;
    engine::Ref<OrderPanelController> relatedOrderPanelController;

    FurnitureOrderState State() const { return data ? data->State : FurnitureOrderState::IDLE; }
    int SpawnedObjectCount() const { return data ? data->SpawnedObjectCount : 0; }
};

class Carpenter : public Singleton<Carpenter> {
public:
    engine::Event<> OnUpdated;
    engine::Event<bool> OnResourceFlowChanged;
    engine::Ref<VehicleEngine::VehicleLoader> vehicleLoader;
    std::shared_ptr<Carpenter_Data> data;
    engine::Ref<engine::Transform> dropPoint;
    engine::Ref<InteractionController> interaction;
    engine::Ref<TriggerBox> triggerBox;
    engine::Ref<UI::CarpenterBottomUI> bottomUI;
    engine::Ref<CarpenterVisualController> carpenterVisualController;
    bool dropping = false;
    std::vector<std::shared_ptr<FurnitureOrder>> currentFurnitureOrders;

    static void Describe(engine::TypeBuilder<Carpenter>& t) { t.Field("dropPoint", &Carpenter::dropPoint); }

    int PlankAmount() const { return data ? data->PlankAmount : 0; }
    int LogAmount() const { return data ? data->LogAmount : 0; }
    int DebarkedLogAmount() const { return data ? data->DebarkedLogAmount : 0; }
    int CantAmount() const { return data ? data->CantAmount : 0; }
    int ShipmentCount() const { return data ? data->ShipmentCount : 0; }
    int Amount(ResourceType type) const;

    void TriggerEvent(bool enter, engine::Collider* other);
    void Dropping();
    void DropTimber();
    void DropResource();
    void ResourceFlow(bool started);
    void OnCarpenterUpdated();
    void OnOrderDataAvailable(OrderPanelController* panel);
    void CreateFurnitureOrder(OrderPanelController* panel);
    void CompleteFurnitureOrder(const std::shared_ptr<FurnitureOrder>& order);
    // Retires the furniture orders of a ship-order panel whose order was cleared.
    void OnOrderCleared(OrderPanelController* panel);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Drop(ResourceType type);
    void Landed(Resource* piece);
    void Count(ResourceType type);
};

}  // namespace CarpenterSystem
