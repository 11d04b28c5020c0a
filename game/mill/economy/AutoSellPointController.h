#pragma once
// The auto-sell point: shows the scene's delivery truck at its spot. The switch it keeps is
// cleared each new day; nothing sells automatically.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "game/mill/economy/AutoSellPoint_Data.h"
#include "game/world/vehicles/VehicleTruck.h"

class AutoSellPointController : public engine::Component {
public:
    std::string id;
    engine::Ref<engine::Transform> _truckSpawnPoint;
    engine::Ref<VehicleEngine::VehicleTruck> _truck;
    std::shared_ptr<AutoSellPoint_Data> _data;

    static void Describe(engine::TypeBuilder<AutoSellPointController>& t) {
        t.Field("id", &AutoSellPointController::id).Field("_truckSpawnPoint", &AutoSellPointController::_truckSpawnPoint);
        t.Method("SpawnTruck", &AutoSellPointController::SpawnTruck);
    }

    void SpawnTruck();

    void Awake() override;
    void Start() override;
};
