#pragma once
// The auto harvester's saw arm: a blade of its own that cuts with the auto harvester's cut time
// in automation mode and never heats, wears or glows. Its operations carry their own names so
// the harvester's blade operations (called through a VehicleBlade) keep theirs.
#include "game/world/harvester/VehicleBlade.h"

namespace VehicleEngine {

class AutoHarvesterBlade : public VehicleBlade {
public:
    static void Describe(engine::TypeBuilder<AutoHarvesterBlade>& t) { DescribeBlade(t); }

    engine::Transform* Saw() const { return saw.Get(); }

    // Subscribes the trunk contacts once (removed, then added).
    void EnableBlade();
    // Offers an exit for every trunk in contact, then stops listening.
    void DisableBlade();
    void BladeTriggerEvent(bool enter, engine::Collider* other);
    // The endless spin, half a turn every 0.1 s.
    void RunSaw();
    void StopSaw();
    // Restarts the spin at `speed` seconds per half turn.
    void SetSawSpinSpeed(float speed);
    void SetAutoHarvester(VehicleHarvester* h) { harvester = h; }

    void Used(float) override {}
    void Destroyed() override;

    void Awake() override;
    void LateUpdate() override {}

private:
    void Spin(const std::string& prefix, float halfTurn);
    engine::SubscriptionId autoTriggerSub_ = 0;
};

}  // namespace VehicleEngine
