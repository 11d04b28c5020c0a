#pragma once
// The harvester's pick-up trigger: a standing harvester without a running power takes the
// power-up pickups that lie in reach.
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace VehicleEngine {
class VehicleHarvester;
class VehiclePowerUp;
}  // namespace VehicleEngine

class HarvesterCollector : public engine::Component {
public:
    engine::Ref<VehicleEngine::VehicleHarvester> harvester;
    engine::Ref<VehicleEngine::VehiclePowerUp> vehicle;
    engine::Ref<engine::Transform> collectPoint;

    static void Describe(engine::TypeBuilder<HarvesterCollector>& t) {
        t.Field("harvester", &HarvesterCollector::harvester)
            .Field("vehicle", &HarvesterCollector::vehicle)
            .Field("collectPoint", &HarvesterCollector::collectPoint);
    }

    void OnTriggerStay(engine::Collider* other) override;
};
