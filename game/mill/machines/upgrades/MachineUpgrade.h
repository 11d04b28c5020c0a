#pragma once
// The machine upgrade lines of one machine type on the current map (a child of the manager),
// and the manager that collects the groups and tells the HUD whether any step is affordable.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "game/foundation/Singleton.h"
#include "game/mill/machines/upgrades/MachineUpgradeEvent.h"

class MachineUpgrade : public engine::Component {
public:
    engine::Event<MachineUpgradeEvent*> OnUpgraded;
    engine::Event<MachineUpgradeEvent*> OnLevelUp;
    engine::Event<MachineUpgradeEvent*> OnInitUpgrade;
    engine::Event<bool> OnHasUpgrade;

    MachineType type = MachineType::Debarker;
    std::vector<std::shared_ptr<MachineUpgradeEvent>> Events;

    static void Describe(engine::TypeBuilder<MachineUpgrade>& t) {
        t.Field("machineType", &MachineUpgrade::type);  // "type" names the component
    }

    MachineType GetMachineType() const { return type; }
    bool HasUpgrade() const { return hasUpgrade_; }

    // Hands every line, in order, to the receiver binding to this group.
    void InitUpgrades();
    void SetMachineEventUnlockState(bool value);
    // Builds the lines of the current map (done when the group wakes).
    void BuildEvents();

    void Awake() override;
    void Start() override;

private:
    void HandleLevelUp(MachineUpgradeEvent* line);
    bool hasUpgrade_ = false;
};

class MachineUpgradeManager : public Singleton<MachineUpgradeManager> {
public:
    engine::Event<> OnManagerInitialized;
    engine::Event<bool> OnHasUpgrade;

    std::vector<engine::Ref<MachineUpgrade>> _machineUpgrades;
    // Lines of the other maps (when the configuration asks for all of them): shown, never driven.
    std::vector<std::shared_ptr<MachineUpgradeEvent>> otherMapEvents;

    bool IsInitialized() const { return isInitialized_; }
    MachineUpgrade* GetMachineUpgrade(MachineType type) const;
    // True when some group reports an affordable step.
    bool AnyHasUpgrade() const;

    void Awake() override;

protected:
    void OnDestroy() override;

private:
    bool isInitialized_ = false;
};

// The map index of the scene being played.
int CurrentMapIndex();
