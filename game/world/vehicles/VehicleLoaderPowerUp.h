#pragma once
// The loader's boosts: it shows the owned ones (the rocket wings of the speed boost, the models
// of the extra stack capacity). The timed magnet power-up comes with the power-ups.
#include <vector>

#include "engine/core/Engine.h"

namespace VehicleEngine {

class VehicleLoader;

// One extra-capacity model part of the loader.
class VehicleLoaderPowerUpMaxCapacityModelController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VehicleLoaderPowerUpMaxCapacityModelController>&) {}
    void Show();
    void Hide();
};

class VehicleLoaderPowerUp : public engine::Component {
public:
    engine::Ref<engine::GameObject> rocketWings;
    std::vector<engine::Ref<VehicleLoaderPowerUpMaxCapacityModelController>> maxCapObjs;
    engine::Ref<VehicleLoader> vehicleLoader;
    bool isPower = false;
    bool isMaxCapacity = false;  // the capacity models are shown
    bool _isPermanentRocket = false;

    static void Describe(engine::TypeBuilder<VehicleLoaderPowerUp>& t) {
        t.Field("rocketWings", &VehicleLoaderPowerUp::rocketWings)
            .Field("maxCapObjs", &VehicleLoaderPowerUp::maxCapObjs);
    }

    void ShowMaxCapacityModel();
    void HideMaxCapacityModel();

    void Awake() override;
    void Start() override;
};

}  // namespace VehicleEngine

using VehicleEngine::VehicleLoaderPowerUp;
