/*
 * Builds upgrade lines from the configuration rows, hands them to the upgrade screen and passes
 * their events on. A group creates the current map's lines when it wakes, all locked, and gives
 * them to the screen in Start. The manager collects the groups and merges their reports into one
 * flag; it can also build lines for the other maps.
 */
#include "game/mill/machines/upgrades/MachineUpgrade.h"

#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/mill/machines/upgrades/MachineUpgradeUIManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/ForestManager.h"

TY_REGISTER(MachineUpgrade);
TY_REGISTER(MachineUpgradeManager);

int CurrentMapIndex() { return ForestManager::MapIndex(); }

namespace {
// Row type names follow the map index, so a resaw line on map 2 starts with "Resaw_2_". The id
// keys the save record, so a new format would no longer find progress saved under the old one.
std::string LineId(MachineType type, int mapIndex, const VehicleEngine::BaseUpgradeStats& row) {
    return std::string(engine::EnumName(type)) + "_" + std::to_string(mapIndex) + "_" +
           std::string(engine::EnumName(row.Type));
}
}  // namespace

// --- MachineUpgrade

void MachineUpgrade::Awake() { BuildEvents(); }

void MachineUpgrade::BuildEvents() {
    Events.clear();
    const int map = CurrentMapIndex();
    const auto* rows = RecordConfig().GetMachineUpgradeStats(type);
    if (rows) {
        for (const auto& row : *rows) {
            // Empty rows are skipped, so a line's place in Events can differ from its row's index.
            if (!row) continue;
            auto line = std::make_shared<MachineUpgradeEvent>(LineId(type, map, *row), row, map);
            line->OnLevelUpPerformed.Subscribe(this, [this](MachineUpgradeEvent* l) { HandleLevelUp(l); });
            line->OnUpgradePerformed.Subscribe(this, [this](MachineUpgradeEvent* l) { OnUpgraded.Raise(l); });
            line->OnHasUpgrade.Subscribe(this, [this](bool v) {
                hasUpgrade_ = v;
                OnHasUpgrade.Raise(v);
            });
            Events.push_back(std::move(line));
        }
    }
    // New lines start locked until SetMachineEventUnlockState(true) is called.
    SetMachineEventUnlockState(false);
}

void MachineUpgrade::Start() {
    auto* screen = MachineUpgradeUIManager::Instance();
    // Without a screen the lines still work, only without panels.
    if (!screen) return;
    for (const auto& line : Events) screen->AddMachineUpgradePanel(line);
}

void MachineUpgrade::InitUpgrades() {
    // Only receivers already subscribed to OnInitUpgrade get the lines.
    for (const auto& line : Events) OnInitUpgrade.Raise(line.get());
}

void MachineUpgrade::SetMachineEventUnlockState(bool value) {
    for (const auto& line : Events) line->SetIsUnlocked(value);
}

void MachineUpgrade::HandleLevelUp(MachineUpgradeEvent* line) {
    // Tasks hear the machine type's name, whichever of its lines levelled up, and they hear it
    // before OnLevelUp listeners do.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->Process(TaskType::MACHINE_LEVELUP, std::string(engine::EnumName(type)));
    OnLevelUp.Raise(line);
}

// --- MachineUpgradeManager

void MachineUpgradeManager::Awake() {
    _machineUpgrades.clear();
    for (MachineUpgrade* group : gameObject()->GetComponentsInChildren<MachineUpgrade>(true)) {
        _machineUpgrades.emplace_back(group);
        // The group's own value is dropped and all groups are asked again, so one turning false
        // does not hide another's affordable step. This works because a group stores its flag
        // before raising the event.
        group->OnHasUpgrade.Subscribe(this, [this](bool) { OnHasUpgrade.Raise(AnyHasUpgrade()); });
    }
    const GameConfig& config = RecordConfig();
    if (config.UseAllUpgrades) {
        const int current = CurrentMapIndex();
        auto* screen = MachineUpgradeUIManager::Instance();
        for (const auto& map : config.MapStats) {
            // The current map is left out because its groups build those lines themselves.
            if (!map || map->IsFake || map->MapIndex == current) continue;
            for (MachineType type : {MachineType::Debarker, MachineType::Canting, MachineType::Resaw,
                                     MachineType::Carpenter}) {
                const auto* rows = config.GetMachineUpgradeStats(type);
                if (!rows) continue;
                for (const auto& row : *rows) {
                    if (!row) continue;
                    auto line = std::make_shared<MachineUpgradeEvent>(LineId(type, map->MapIndex, *row), row,
                                                                      map->MapIndex);
                    // The screen gets its share of the line before the move below empties the
                    // pointer.
                    if (screen) screen->AddMachineUpgradePanel(line);
                    otherMapEvents.push_back(std::move(line));
                }
            }
        }
    }
    // Set before the event, so a listener that checks IsInitialized already sees true.
    isInitialized_ = true;
    OnManagerInitialized.Raise();
}

void MachineUpgradeManager::OnDestroy() {
    // Groups may be destroyed before the manager, hence the check on each handle.
    for (auto& ref : _machineUpgrades)
        if (MachineUpgrade* group = ref.Get()) group->OnHasUpgrade.UnsubscribeAll(this);
    Singleton<MachineUpgradeManager>::OnDestroy();
}

MachineUpgrade* MachineUpgradeManager::GetMachineUpgrade(MachineType type) const {
    // The first living group of the type wins; null if there is none.
    for (const auto& ref : _machineUpgrades)
        if (MachineUpgrade* group = ref.Get(); group && group->type == type) return group;
    return nullptr;
}

bool MachineUpgradeManager::AnyHasUpgrade() const {
    for (const auto& ref : _machineUpgrades)
        if (MachineUpgrade* group = ref.Get(); group && group->HasUpgrade()) return true;
    return false;
}
