#pragma once
// The loader's pick-up trigger: takes the wood, money tokens and magnet pickups it drives over.
#include "engine/physics/Collider.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"

class PlayerCollector : public engine::Component {
public:
    engine::Ref<VehicleLoaderPowerUp> vehicle;
    engine::Ref<VehicleLoader> loader;
    engine::Ref<engine::Transform> collectPoint;  // where pickups fly to

    static void Describe(engine::TypeBuilder<PlayerCollector>& t) {
        t.Field("vehicle", &PlayerCollector::vehicle)
            .Field("loader", &PlayerCollector::loader)
            .Field("collectPoint", &PlayerCollector::collectPoint);
    }

    void OnTriggerEnter(engine::Collider* other) override;
};
