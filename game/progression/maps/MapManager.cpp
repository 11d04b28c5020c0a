/*
 * Keeps the unlocked and opened state of each configured map and answers questions about their
 * order. Entries are built lazily from the configuration and paired with saved records; level
 * changes then run CheckMaps, while entering a map runs OpenMap. Unlocking and opening are
 * separate steps, and GetNewMap finds a map between the two.
 */
#include "game/progression/maps/MapManager.h"

#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/progression/maps/MapTransition.h"

TY_REGISTER(MapSystem::MapManager);

namespace MapSystem {

bool MapManager::MapEvent::Unlock() {
    if (!data || data->IsUnlock()) return false;
    PlayerStats* stats = PlayerStats::Instance();
    const int level = stats ? stats->Level() : 1;
    // The level gate is skipped for a map already opened: one requiring level 5 unlocks at level 3
    // if it has been entered.
    if (Stat && level < Stat->RequiredLevel && !data->IsOpen()) return false;
    data->SetIsUnlock(true);
    return true;
}

bool MapManager::MapEvent::Open() {
    if (!data || data->IsOpen()) return false;
    data->SetIsOpen(true);
    return true;
}

void MapManager::Build() const {
    if (built_) return;
    DataManager* dm = DataManager::Instance();
    GameConfig* config = dm ? dm->Config() : nullptr;
    if (!config) return;
    // Set only once a configuration exists, so an earlier call finds no maps but a later one tries
    // again.
    built_ = true;
    for (const auto& row : config->MapStats) {
        if (!row) continue;
        auto entry = std::make_shared<MapEvent>();
        entry->Stat = row;
        const std::string id = "Map_" + std::to_string(row->MapIndex);
        entry->data = dm->GetData<Map_Data>(id);
        // Without a stored record a fresh one is used, so every built entry has data.
        if (!entry->data) entry->data = std::make_shared<Map_Data>(id);
        maps_.push_back(std::move(entry));
    }
}

void MapManager::Awake() {
    Build();
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.Subscribe(this, [this] { CheckMaps(); });
    GameplayLinks::Get().MapIsLast.Bind(this, [this] { return CheckIsLastMap(); });
}

int MapManager::TotalUnlockMap() const {
    int n = 0;
    for (const auto& m : Maps())
        if (m->IsUnlock()) ++n;
    return n;
}

void MapManager::CheckMaps() {
    // Placeholder rows are passed over here, whatever their level.
    for (const auto& m : Maps())
        if (m->Stat && !m->Stat->IsFake) m->Unlock();
    OnUpdated.Raise();
}

void MapManager::OpenMap(int index) {
    MapEvent* entry = FindMap(index);
    // Raised on the first opening only, since Open returns false afterwards.
    if (entry && entry->Open()) OnOpened.Raise(entry);
}

MapManager::MapEvent* MapManager::FindMap(int index) const {
    for (const auto& m : Maps())
        if (m->Index() == index) return m.get();
    return nullptr;
}

MapManager::MapEvent* MapManager::GetNewMap() const {
    for (const auto& m : Maps())
        if (m->IsUnlock() && !m->IsOpen()) return m.get();
    return nullptr;
}

// Looks at the next row in configuration order, not at the next index. A current map without a row
// gives false.
bool MapManager::CheckIsLastMap() const {
    const int current = MapTransition::Current();
    Build();
    for (size_t i = 0; i < maps_.size(); ++i) {
        if (maps_[i]->Index() != current) continue;
        // The last row has nothing after it: as last as a map followed by a placeholder.
        if (i + 1 >= maps_.size()) return true;
        return maps_[i + 1]->Stat && maps_[i + 1]->Stat->IsFake;
    }
    return false;
}

}  // namespace MapSystem
