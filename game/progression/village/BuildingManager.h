#pragma once
// The map's house templates (this map's rows of the building table) and its one slot.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AssetDelivery.h"
#include "game/foundation/Singleton.h"
#include "game/progression/village/Building.h"
#include "game/progression/village/BuildingSlot.h"

namespace BuildingSystem {

class BuildingManager : public Singleton<BuildingManager> {
public:
    static constexpr const char* kTemplateFolder = "Prefabs/Buildings/";

    bool isAddressable = false;
    engine::Ref<BuildingSlot> slot;
    int buildCount = 0;

    // One template per house of the map: the prefab and the row it builds.
    struct Template {
        std::shared_ptr<const engine::Prefab> prefab;
        std::shared_ptr<const engine::DeliveredAsset> asset;  // held while delivered by address
        BuildingStats stats;
    };
    std::vector<Template> Buildings;

    static void Describe(engine::TypeBuilder<BuildingManager>& t) {
        t.Field("isAddressable", &BuildingManager::isAddressable).Field("slot", &BuildingManager::slot);
    }

    BuildingSlot* Slot() const { return slot.Get(); }
    // The template of that house, or null.
    const Template* GetBuilding(const std::string& id) const;
    // The address a house's template is delivered from.
    static std::string Address(int mapIndex, const std::string& id);

    void GenerateBuildings();
    void Start() override;
};

}  // namespace BuildingSystem
