#pragma once
// The loader's boosts: the timed magnet (its row's timer runs here) and the owned ones, the
// rocket wings of the speed boost and the models of the extra stack capacity.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "game/ads/AdManager.h"
#include "game/world/vehicles/PowerEvent.h"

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
    // The row that started or ended, and whether the magnet runs now.
    engine::Event<PowerEvent&, bool> OnPowerUpLoader;

    engine::Ref<engine::ParticleSystem> powerUpEffect;
    engine::Ref<engine::ParticleSystem> magnetEffect;  // plays while any power row runs
    engine::Ref<engine::GameObject> rocketWings;
    std::vector<engine::Ref<VehicleLoaderPowerUpMaxCapacityModelController>> maxCapObjs;
    std::shared_ptr<PowerEvent> magnetEvent;
    std::vector<std::shared_ptr<PowerEvent>> _events;  // the configuration's own rows
    engine::Ref<VehicleLoader> vehicleLoader;
    bool isPower = false;        // some power row runs (the harvester's included)
    bool isMaxCapacity = false;  // the capacity models are shown
    bool _isPermanentRocket = false;

    static void Describe(engine::TypeBuilder<VehicleLoaderPowerUp>& t) {
        t.Field("powerUpEffect", &VehicleLoaderPowerUp::powerUpEffect)
            .Field("magnetEffect", &VehicleLoaderPowerUp::magnetEffect)
            .Field("rocketWings", &VehicleLoaderPowerUp::rocketWings)
            .Field("maxCapObjs", &VehicleLoaderPowerUp::maxCapObjs);
    }

    void PowerUp(PowerType type, bool isAdMagnet);
    bool MagnetActive() const { return magnetEvent && magnetEvent->isPower; }
    void ShowMaxCapacityModel();
    void HideMaxCapacityModel();
    // The garage opened (true) or closed (false): its opening ends every timed power.
    void GarageOpened(bool opened);
    void NextDay();
    void HandleRewardedAd(AdType type, const Monetization::AdValues& values);
    void HandleReset(AdType type, const Monetization::AdValues& values);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void EndHandler(PowerEvent& row);
};

}  // namespace VehicleEngine

using VehicleEngine::VehicleLoaderPowerUp;
