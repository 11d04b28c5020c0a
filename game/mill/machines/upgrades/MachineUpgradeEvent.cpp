/*
 * Keeps one upgrade line's progress and works out its prices. Upgrade fills a counter, LevelUp
 * raises the level and empties the counter unless the line is maxed, and both write to the record
 * in _data and then raise events. Neither charges a price, and LevelUp does not check the counter,
 * so callers first consult LevelUpAvailable and MachineUpgradePrices.
 */
#include "game/mill/machines/upgrades/MachineUpgradeEvent.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "game/foundation/DataManager.h"

MachineUpgradeEvent::MachineUpgradeEvent(std::string id, std::shared_ptr<VehicleEngine::MachineStats> row,
                                         int mapIndex)
    : BaseUpgradeEvent(std::move(row)), id_(std::move(id)), mapId_(mapIndex) {
    if (DataManager* dm = DataManager::Instance()) {
        _data = dm->GetData<MachineUpgradeEvent_Data>(id_);
    } else {
        engine::Log::Warning("MachineUpgradeEvent: no DataManager, '{}' is not saved", id_);
        // A record of its own keeps the line usable for the session.
        _data = std::make_shared<MachineUpgradeEvent_Data>(id_);
    }
}

bool MachineUpgradeEvent::LevelUpAvailable() const {
    const auto* row = Stat();
    // With an UpgradeAmount of 5, counts of 5 and up qualify; an amount of 0 qualifies at once.
    return row && UpgradeCount() >= row->UpgradeAmount;
}

void MachineUpgradeEvent::SetIsUnlocked(bool value) {
    _isUnlocked = value;
    OnMachineUnlocked.Raise(value);
}

void MachineUpgradeEvent::SetHasUpgrade(bool value) {
    _hasUpgrade = value;
    OnHasUpgrade.Raise(value);
}

bool MachineUpgradeEvent::Upgrade() {
    const auto* row = Stat();
    if (!row || !_data) return false;
    // The panel switches to its level-up view before the counter shows full.
    if (_data->UpgradeCount() + 1 >= row->UpgradeAmount) OnLevelUpAvailable.Raise();
    // With an UpgradeAmount of 5, the event above goes out while the count still reads 4.
    _data->SetUpgradeCount(_data->UpgradeCount() + 1);
    // The total is not reset by LevelUp, so prices keep growing across levels.
    _data->SetTotalUpgradeCount(_data->TotalUpgradeCount() + 1);
    OnUpgradePerformed.Raise(this);
    return true;
}

bool MachineUpgradeEvent::LevelUp() {
    const auto* row = Stat();
    if (!row || !_data) return false;
    // With a MaxLevel of 10, going from 8 to 9 empties the counter, while going from 9 to 10 keeps
    // it and also raises OnLevelMaxed, after OnLevelUpPerformed.
    if (_data->CurrentLevel() + 1 < row->MaxLevel) {
        _data->SetUpgradeCount(0);
        _data->SetCurrentLevel(_data->CurrentLevel() + 1);
        OnLevelUpPerformed.Raise(this);
    } else {
        // A maxed line keeps its full counter.
        _data->SetCurrentLevel(_data->CurrentLevel() + 1);
        OnLevelUpPerformed.Raise(this);
        OnLevelMaxed.Raise();
    }
    return true;
}

// More than a query: a match also stores the row's position, counted from 1, as the visual level.
// It compares with the current level, so it belongs after LevelUp.
bool MachineUpgradeEvent::IsVisualUpgradeTime() {
    const auto* row = Stat();
    if (!row || !_data) return false;
    // Searched from the back, so of several rows with one level the last wins.
    for (size_t i = row->VisualUpgradeDatas.size(); i-- > 0;)
        if (row->VisualUpgradeDatas[i].Level == CurrentLevel()) {
            _data->SetVisualLevel(static_cast<int>(i) + 1);
            return true;
        }
    return false;
}

// Stops at the first row above the current level, which relies on ascending order. With rows at 2,
// 5 and 9, level 6 gives the row at 5 and level 1 gives null. The pointer refers into the shared
// row, so do not keep it longer than the line.
const VehicleEngine::MachineVisualUpgradeData* MachineUpgradeEvent::GetLastVisualUpgrade() const {
    const auto* row = Stat();
    if (!row) return nullptr;
    const VehicleEngine::MachineVisualUpgradeData* last = nullptr;
    for (const auto& v : row->VisualUpgradeDatas) {
        if (v.Level > CurrentLevel()) break;
        last = &v;
    }
    return last;
}

// The same walk, but Stat rows are passed over, so an older Visual row can be the answer.
const VehicleEngine::MachineVisualUpgradeData* MachineUpgradeEvent::GetLastVisualVisualUpgrade() const {
    const auto* row = Stat();
    if (!row) return nullptr;
    const VehicleEngine::MachineVisualUpgradeData* last = nullptr;
    for (const auto& v : row->VisualUpgradeDatas) {
        if (v.Level > CurrentLevel()) break;
        if (v.Type == VehicleEngine::VisualUpgradeType::Visual) last = &v;
    }
    return last;
}

namespace MachineUpgradePrices {

int Saturate(int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int UpgradeIncrease(const MachineUpgradeEvent& line, int mapIndex) {
    const auto* row = line.Stat();
    if (!row) return 0;
    // The count times the level is an integer product; the rest is single precision, left to right.
    const int64_t product = static_cast<int64_t>(line.TotalUpgradeCount()) * line.CurrentLevel();
    // For PriceIncrease 0.5, map 2, total 3, level 4 and Price 10, the product is 12 and x goes 1,
    // 12, 120. Map 0 adds nothing. Reordering the factors can change the rounding and so the
    // price.
    float x = row->PriceIncrease * static_cast<float>(mapIndex);
    x = x * static_cast<float>(product);
    x = x * static_cast<float>(row->Price);
    const double floored = std::floor(static_cast<double>(x));
    // Out-of-range floats must be caught before the cast, which would be undefined for them. NaN
    // is not below zero, so it ends up at the maximum.
    if (!std::isfinite(floored)) return floored < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (floored >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (floored <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(floored);
}

int UpgradePrice(const MachineUpgradeEvent& line, int mapIndex) {
    const auto* row = line.Stat();
    if (!row) return 0;
    // Continuing the example, 10 + 120 = 130. The sum is 64-bit, so an increase already at the
    // limit cannot overflow.
    return Saturate(static_cast<int64_t>(row->Price) + UpgradeIncrease(line, mapIndex));
}

int LevelUpIncrease(const MachineUpgradeEvent& line, int mapIndex) {
    const auto* row = line.Stat();
    if (!row) return 0;
    // An increase of 5 at level 4 on map 2 gives 5 * 3 * 2 = 30; level 1 or map 0 gives 0.
    return Saturate(static_cast<int64_t>(row->LevelUpGearPriceIncrease) * (line.CurrentLevel() - 1) * mapIndex);
}

int LevelUpPrice(const MachineUpgradeEvent& line, int mapIndex) {
    const auto* row = line.Stat();
    if (!row) return 0;
    // With a base gear price of 20, that makes 50.
    return Saturate(static_cast<int64_t>(row->LevelUpGearPrice) + LevelUpIncrease(line, mapIndex));
}

}  // namespace MachineUpgradePrices
