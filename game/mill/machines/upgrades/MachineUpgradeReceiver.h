#pragma once
// Sits on a machine: binds to its type's upgrade group, turns the lines into the machine's
// production speed and shows the look of the level reached (with a short camera show).
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "game/mill/machines/upgrades/MachineUpgrade.h"

namespace MachineSystem {
class Machine;
}

class MachineUpgradeReceiver : public engine::Component {
public:
    engine::Ref<engine::Transform> visual;  // squashed during the level-up show
    engine::Ref<engine::ParticleSystem> upgradeEffect;
    engine::Ref<engine::Image> _productionBarImage;
    MachineType type = MachineType::Debarker;
    std::vector<engine::Ref<engine::GameObject>> parts;  // exactly one is shown

    static constexpr float kShowDelay = 0.35f;
    static constexpr float kShowLength = 0.75f;

    static void Describe(engine::TypeBuilder<MachineUpgradeReceiver>& t) {
        t.Field("visual", &MachineUpgradeReceiver::visual)
            .Field("upgradeEffect", &MachineUpgradeReceiver::upgradeEffect)
            .Field("_productionBarImage", &MachineUpgradeReceiver::_productionBarImage)
            .Field("machineType", &MachineUpgradeReceiver::type)  // "type" names the component
            .Field("parts", &MachineUpgradeReceiver::parts);
    }

    MachineUpgrade* GetMachineUpgrade() const { return _machineUpgrade.Get(); }
    // Binds to a group: its upgrade, level-up and init signals reach this receiver.
    void SetMachineUpgrade(MachineUpgrade* group);
    float ProductionSpeed() const { return productionSpeed_; }
    // Shows parts[index] only; an index outside the parts changes nothing (logged).
    void ShowPart(int index);
    // The part shown now, or -1.
    int ShownPart() const;

    void Start() override;
    void OnDestroy() override;

private:
    void Bind();
    void HandleInit(MachineUpgradeEvent* line);
    void HandleUpgraded(MachineUpgradeEvent* line);
    void HandleLevelUp(MachineUpgradeEvent* line);
    void ApplyLook(const VehicleEngine::MachineVisualUpgradeData& look);
    // The last line's base speed plus every line's step times its upgrades.
    void RecomputeSpeed();
    void SetSpeed(float speed);

    engine::Ref<MachineUpgrade> _machineUpgrade;
    float productionSpeed_ = 0;
};
