#pragma once
// The chain of maps: one entry per configuration row (placeholders included), each with its
// saved unlocked/opened flags. A map unlocks at its level, or once it has been entered.
#include <memory>
#include <vector>

#include "game/foundation/Singleton.h"
#include "game/progression/maps/MapStats.h"
#include "game/progression/maps/Map_Data.h"

namespace MapSystem {

class MapManager : public Singleton<MapManager> {
public:
    struct MapEvent {
        std::shared_ptr<Map_Data> data;
        std::shared_ptr<MapStats> Stat;

        int Index() const { return Stat ? Stat->MapIndex : 0; }
        bool IsUnlock() const { return data && data->IsUnlock(); }
        bool IsOpen() const { return data && data->IsOpen(); }
        // True when the record changed.
        bool Unlock();
        bool Open();
    };

    engine::Event<MapEvent*> OnOpened;
    engine::Event<> OnUpdated;

    static void Describe(engine::TypeBuilder<MapManager>&) {}

    const std::vector<std::shared_ptr<MapEvent>>& Maps() const {
        Build();
        return maps_;
    }
    int TotalUnlockMap() const;

    void Awake() override;

    void CheckMaps();
    void OpenMap(int index);
    MapEvent* FindMap(int index) const;
    MapEvent* GetNewMap() const;
    // The row after this scene's map is a placeholder, or there is none: nothing to travel to.
    bool CheckIsLastMap() const;
    int GetMapCount() const { return static_cast<int>(Maps().size()); }

private:
    // Built on first use, so a caller that wakes before the register still finds the maps.
    void Build() const;
    mutable std::vector<std::shared_ptr<MapEvent>> maps_;
    mutable bool built_ = false;
};

}  // namespace MapSystem
