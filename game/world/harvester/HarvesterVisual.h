#pragma once
// A saw head of the harvester and, on the normal head, the controller that fits the blade the
// upgrades call for.
#include <string>

#include "engine/render/ParticleSystem.h"
#include "game/world/vehicles/VehicleUpgrade.h"

namespace VehicleEngine {
class VehicleBlade;

class VehicleBladeController : public engine::Component {
public:
    static constexpr const char* kFirstBlade = "Prefabs/Blades/Blade_1";
    static constexpr const char* kFitEffect = "Prefabs/Effects/BuffEffect";

    engine::Event<VehicleBlade*> OnBladeChanged;

    engine::Ref<VehicleUpgrade> upgrade;
    engine::Ref<engine::Transform> target;  // not used
    float upgradeMultiplier = 1;            // not used
    engine::Ref<VehicleBlade> currentBlade;

    static void Describe(engine::TypeBuilder<VehicleBladeController>& t) {
        t.Field("upgrade", &VehicleBladeController::upgrade)
            .Field("target", &VehicleBladeController::target)
            .Field("upgradeMultiplier", &VehicleBladeController::upgradeMultiplier);
    }

    VehicleBlade* CurrentBlade() const;
    void SetBlade(const std::string& path, bool init);
    void Init();
    void UpgradeEvent(VehicleUpgrade::UpgradeEvent* event);

    void Start() override;

private:
    bool initialised_ = false;
};

class HarvesterVisual : public engine::Component {
public:
    engine::Event<VehicleBlade*> OnBladeChanged;

    engine::Ref<engine::ParticleSystem> bladeEffect;
    engine::Ref<VehicleBladeController> bladeController;
    engine::Ref<VehicleBlade> currentBlade;

    static void Describe(engine::TypeBuilder<HarvesterVisual>& t) {
        t.Field("bladeEffect", &HarvesterVisual::bladeEffect);
    }

    VehicleBlade* CurrentBlade() const;
    void PlayEffect();
    void StopEffect();
    void HandleBladeChanged(VehicleBlade* blade);
    // The controller's blade taken now (the harvester may start before the head).
    void Bind();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool bound_ = false;
};

}  // namespace VehicleEngine
