#pragma once
// The auto-sell point: shows the scene's delivery truck at its spot and can send it along its
// route. The switch it keeps is cleared each new day.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/mill/economy/AutoSellPoint_Data.h"
#include "game/world/vehicles/VehicleTruck.h"

class AutoSellPointController : public engine::Component {
public:
    std::string id;
    engine::Ref<engine::Transform> _truckSpawnPoint;
    engine::Ref<VehicleEngine::VehicleTruck> _truck;
    std::shared_ptr<AutoSellPoint_Data> _data;
    std::vector<engine::Ref<engine::Transform>> _path;
    bool allowItemTransfer = false;
    static constexpr float kDriveTime = 4.0f;

    static void Describe(engine::TypeBuilder<AutoSellPointController>& t) {
        t.Field("id", &AutoSellPointController::id)
            .Field("_truckSpawnPoint", &AutoSellPointController::_truckSpawnPoint)
            .Field("_path", &AutoSellPointController::_path);
        t.Method("SpawnTruck", &AutoSellPointController::SpawnTruck).Method("SendTruck", &AutoSellPointController::SendTruck);
    }

    void SpawnTruck();
    // Drives the truck along the route; nothing while it is already on its way.
    void SendTruck();

    void Awake() override;
    void Start() override;
};
