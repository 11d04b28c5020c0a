#pragma once
// One machine upgrade line on one map: money buys upgrades that speed the machine up; once the
// counter is full a gear level-up resets it and raises the level, up to the row's maximum.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "game/mill/machines/MachineStats.h"
#include "game/mill/machines/MachineUpgradeEvent_Data.h"
#include "game/world/vehicles/BaseUpgradeEvent.h"

class MachineUpgradeEvent : public VehicleEngine::BaseUpgradeEvent {
public:
    engine::Event<> OnLevelUpAvailable;
    engine::Event<MachineUpgradeEvent*> OnLevelUpPerformed;
    engine::Event<MachineUpgradeEvent*> OnUpgradePerformed;
    engine::Event<> OnLevelMaxed;
    engine::Event<bool> OnMachineUnlocked;
    engine::Event<bool> OnHasUpgrade;

    MachineUpgradeEvent(std::string id, std::shared_ptr<VehicleEngine::MachineStats> row, int mapIndex);

    const std::string& Id() const { return id_; }
    VehicleEngine::MachineStats* Stat() const { return dynamic_cast<VehicleEngine::MachineStats*>(stats.get()); }

    int CurrentLevel() const override { return _data ? _data->CurrentLevel() : 1; }
    bool IsMax() const override { return !stats || CurrentLevel() >= stats->MaxLevel; }
    // One money upgrade (the caller has paid).
    bool Upgrade() override;
    // One gear level-up (the caller has paid).
    bool LevelUp();

    int VisualLevel() const { return _data ? _data->VisualLevel() : 0; }
    int UpgradeCount() const { return _data ? _data->UpgradeCount() : 0; }
    int TotalUpgradeCount() const { return _data ? _data->TotalUpgradeCount() : 0; }
    bool LevelUpAvailable() const;
    int MapId() const { return mapId_; }

    bool IsUnlocked() const { return _isUnlocked; }
    void SetIsUnlocked(bool value);
    bool HasUpgrade() const { return _hasUpgrade; }
    void SetHasUpgrade(bool value);

    // True when a look entry applies at exactly the current level (and records which one).
    bool IsVisualUpgradeTime();
    // The look entry in force of any type / of type Visual; null before the first entry.
    const VehicleEngine::MachineVisualUpgradeData* GetLastVisualUpgrade() const;
    const VehicleEngine::MachineVisualUpgradeData* GetLastVisualVisualUpgrade() const;

    std::shared_ptr<MachineUpgradeEvent_Data> _data;

private:
    std::string id_;
    int mapId_ = 1;
    bool _isUnlocked = false;
    bool _hasUpgrade = false;
};

// The two prices of a line on the map `mapIndex` (the current scene's, not the line's own).
// Computed wide and saturated to the int range, so a runaway configuration can't wrap.
namespace MachineUpgradePrices {
// floor(PriceIncrease x map x (TotalUpgradeCount x CurrentLevel) x Price) in single precision.
int UpgradeIncrease(const MachineUpgradeEvent& line, int mapIndex);
int UpgradePrice(const MachineUpgradeEvent& line, int mapIndex);
// LevelUpGearPriceIncrease x (CurrentLevel - 1) x map.
int LevelUpIncrease(const MachineUpgradeEvent& line, int mapIndex);
int LevelUpPrice(const MachineUpgradeEvent& line, int mapIndex);
int Saturate(int64_t value);
}  // namespace MachineUpgradePrices
