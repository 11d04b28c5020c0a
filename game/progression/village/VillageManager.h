#pragma once
// The village register: one house per house type of the map, hidden until the office rents
// it out. The village view, the upgrade panel and the houses' dressing come with the village.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/progression/village/BuildingStats.h"
#include "game/progression/village/VillageBuilding_Data.h"
#include "game/progression/village/VillageStats.h"

class VillageBuilding : public engine::Component {
public:
    std::shared_ptr<VillageBuilding_Data> data;
    std::shared_ptr<BuildingStats> stats;
    std::string targetStatsId;
    engine::Ref<engine::Text> incomeText;
    engine::Ref<engine::GameObject> visual;

    static void Describe(engine::TypeBuilder<VillageBuilding>& t) {
        t.Field("targetStatsId", &VillageBuilding::targetStatsId)
            .Field("incomeText", &VillageBuilding::incomeText)
            .Field("visual", &VillageBuilding::visual);
    }

    int UpgradeLevel() const { return data ? data->UpgradeLevel() : 0; }
    bool IsVisible() const { return data && data->IsVisible(); }
    const BuildingStats* GetBuildingStats() const { return stats.get(); }
    const std::string& TargetStatsId() const { return targetStatsId; }
    bool IsSpecial() const { return stats && stats->IsSpecial; }
    // Rent per period: RentPrice, plus 5 % of it per upgrade level.
    float IncomeAmount() const;
    float IncomeAmountDifference() const;

    void Init(const std::string& villageId);
    void AddToVillage();
    void SetVisual(bool value);
};

class VillageManager : public Singleton<VillageManager> {
public:
    engine::Event<VillageBuilding*> OnVillageBuildingUpgraded;

    bool isInitilized = false;
    std::string id;
    std::shared_ptr<VillageManager_Data> data;
    std::shared_ptr<VillageStats> villageStats;
    std::vector<engine::Ref<VillageBuilding>> villageBuildings;
    std::vector<engine::Ref<VillageBuilding>> activeBuildings;
    engine::Ref<VillageBuilding> latestVillageBuilding;

    static void Describe(engine::TypeBuilder<VillageManager>& t) { t.Field("id", &VillageManager::id); }

    const std::vector<engine::Ref<VillageBuilding>>& VillageBuildings() const { return villageBuildings; }
    int VillageBuildingCount() const { return static_cast<int>(villageBuildings.size()); }
    int ActiveBuildingCount() const { return static_cast<int>(activeBuildings.size()); }
    VillageBuilding* LatestVillageBuilding() const { return latestVillageBuilding.Get(); }
    bool IsSpecialLocked() const { return CheckSpecialIsLocked(); }

    void InitData();
    bool AddVillageBuilding(const std::string& buildingId);
    VillageBuilding* FindVillageBuilding(const std::string& buildingId) const;
    // The houses not built yet, in village order.
    std::vector<VillageBuilding*> GetAvailableBuildings();
    // Some regular house is still unbuilt.
    bool CheckSpecialIsLocked() const;
    bool CheckSpecialCompleted(int mapIndex) const;

    void Awake() override;
};
