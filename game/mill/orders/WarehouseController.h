#pragma once
// The warehouse: a stack of the wood won from ship orders, saved per map as four counts and
// rebuilt at start. Its pieces are ordinary registered wood, so the loader and orders take them.
#include <memory>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "game/foundation/Singleton.h"
#include "game/mill/orders/Warehouse_Data.h"
#include "game/world/items/ResourceStats.h"
#include "game/world/items/StackController.h"
#include "game/world/vehicles/VehicleType.h"

class Resource;

class WarehouseController : public Singleton<WarehouseController> {
public:
    static constexpr const char* kReplaceResources = "ReplaceResources";

    engine::Ref<StackController> _stackController;

    static void Describe(engine::TypeBuilder<WarehouseController>& t) {
        t.Field("_stackController", &WarehouseController::_stackController);
        t.Method("ReplaceResources", &WarehouseController::ReplaceResources);
    }

    void Awake() override;
    void Start() override;

    // Stores up to `amount` Common pieces, as far as the stack has room; `loaded` pieces are
    // already counted in the save.
    void AddResource(ResourceType type, int amount, bool loaded);
    void ResourceCollectEvent(Resource* resource, VehicleType vehicle);
    void HandleResourceAddedToOrder(Resource* resource);
    void ReplaceResources();

    const std::vector<engine::Ref<Resource>>& Resources() const { return _resources; }
    Warehouse_Data* Data() const { return _data.get(); }
    static int SavedCount(const Warehouse_Data& data, ResourceType type);

private:
    void StackPiece(Resource* resource);
    void Leave(Resource* resource);
    static void AddSaved(Warehouse_Data& data, ResourceType type, int delta);
    // The x offset of a piece on a point that holds `unitsBefore` units.
    static float Offset(ResourceType type, int unitsBefore);

    std::vector<engine::Ref<Resource>> _resources;
    std::shared_ptr<Warehouse_Data> _data;
};

// The virtual camera that shows the warehouse.
class WarehouseFocusCameraController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<WarehouseFocusCameraController>&) {}
    void Awake() override;

private:
    void Bind();
    engine::Ref<engine::VirtualCamera> _camera;
    bool bound_ = false;
};
