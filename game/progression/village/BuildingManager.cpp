/*
 * Gathers a template and a table row for each house of the current map and lets the plot restore
 * its saved house from them. On Start the table is filtered by map, and each prefab comes either
 * by address, through a later callback, or straight from Resources. BuildingSlot::Init runs at the
 * end of the pass and again after each delivery, because the saved house's template may turn up at
 * any of those moments.
 */
#include "game/progression/village/BuildingManager.h"

#include "engine/core/Time.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/GameConfig.h"
#include "game/progression/maps/MapTransition.h"

TY_REGISTER(BuildingSystem::BuildingManager);

namespace BuildingSystem {

std::string BuildingManager::Address(int mapIndex, const std::string& id) {
    return "Assets/Prefabs/Addressables/Buildings/Map_" + std::to_string(mapIndex) + "/" + id + ".prefab";
}

// Null also while the house's delivery is still under way. The pointer leads into Buildings, so a
// later push_back or clear can invalidate it.
const BuildingManager::Template* BuildingManager::GetBuilding(const std::string& id) const {
    for (const Template& t : Buildings)
        if (t.stats.Id == id) return &t;
    return nullptr;
}

void BuildingManager::Start() { GenerateBuildings(); }

void BuildingManager::GenerateBuildings() {
    buildCount = 0;
    Buildings.clear();
    const int map = MapSystem::MapTransition::Current();
    AddressableManager* delivery = isAddressable ? AddressableManager::Instance() : nullptr;
    for (const auto& row : RecordConfig().Buildings) {
        if (!row || row->MapIndex != map) continue;
        // Counts rows, not loaded templates: a house whose load fails still counts.
        ++buildCount;
        if (delivery) {
            engine::Log::Info("LOADCONTROL:BuildnigManager:GenerateBuildings:{}-- {}", row->Name, engine::Time::time());
            // The callback may run after this manager and the loop's row are gone, hence the
            // checked reference and the copied stats.
            engine::Ref<BuildingManager> self(this);
            BuildingStats stats = *row;
            delivery->GetAddressable<engine::DeliveredAsset>(
                Address(map, row->Id),
                [self, stats](std::shared_ptr<const engine::DeliveredAsset> asset) {
                    BuildingManager* m = self.Get();
                    if (!m) return;
                    if (!asset || !asset->prefab) {
                        engine::Log::Error("BuildingManager: house '{}' was not delivered", stats.Id);
                        return;
                    }
                    m->Buildings.push_back({asset->prefab, asset, stats});
                    if (BuildingSlot* s = m->slot.Get()) s->Init();
                    engine::Log::Info("LOADCONTROL:BuildnigManager:GenerateBuildings:Complete:{}-- {}", stats.Name,
                                      engine::Time::time());
                },
                // Not counted by the loading overlay: these loads start first and end first, and
                // their end would lift the map card before the forests have loaded.
                false);
            continue;
        }
        std::string err;
        auto prefab = engine::Resources::LoadPrefab(kTemplateFolder + row->Id, &err);
        if (!prefab) {
            engine::Log::Error("BuildingManager: house '{}' has no template: {}", row->Id, err);
            continue;
        }
        Buildings.push_back({prefab, nullptr, *row});
    }
    // An empty plot is settled here even with deliveries pending; an occupied one whose template
    // is missing stays uninitialized and tries again on the next delivery.
    if (BuildingSlot* s = slot.Get()) s->Init();
    else engine::Log::Error("BuildingManager '{}': no slot", gameObject()->name());
}

}  // namespace BuildingSystem
