#pragma once
// The village register: one house per house type of the map, hidden until the office rents
// it out; a shown house earns rent every period and takes ten paid upgrades.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/progression/village/BuildingStats.h"
#include "game/progression/village/VillageBuilding_Data.h"
#include "game/progression/village/VillageStats.h"

namespace TaskSystem {
struct LevelTaskStatEvent;
}

class VillageBuilding : public engine::Component {
public:
    static constexpr int kMaxUpgradeLevel = 10;

    std::shared_ptr<VillageBuilding_Data> data;
    std::shared_ptr<BuildingStats> stats;
    std::string targetStatsId;
    engine::Ref<engine::Text> incomeText;
    engine::Ref<engine::Text> floatingIncomeText;
    engine::Ref<engine::Transform> floatingIncomeRect;
    engine::Ref<engine::Transform> floatingUpgradeRect;
    engine::Ref<engine::CanvasGroup> floatingIncomeCanvasGroup;
    engine::Ref<engine::CanvasGroup> floatingUpgradeCanvasGroup;
    // Its parent is the bar that shows or hides.
    engine::Ref<engine::Image> incomePeriodFill;
    // The fully upgraded look; a material without a name is not set.
    engine::Material coloredMat1, coloredMat2;
    engine::Ref<engine::MeshRenderer> objRenderer;
    engine::Ref<engine::GameObject> tutorialHand;
    engine::Ref<engine::ParticleSystem> levelUp;
    bool isColoredComplicated = false;
    int coloredMat1Index = 0, coloredMat2Index = 1;
    engine::Ref<engine::GameObject> arrow;
    engine::Ref<engine::GameObject> visual;

    static void Describe(engine::TypeBuilder<VillageBuilding>& t);

    int UpgradeLevel() const { return data ? data->UpgradeLevel() : 0; }
    bool IsVisible() const { return data && data->IsVisible(); }
    const BuildingStats* GetBuildingStats() const { return stats.get(); }
    const std::string& TargetStatsId() const { return targetStatsId; }
    bool IsSpecial() const { return stats && stats->IsSpecial; }
    // Rent per period: RentPrice, plus 5 % of it per upgrade level.
    float IncomeAmount() const;
    float IncomeAmountDifference() const;
    // The current map's index x three periods of the current (truncated) income.
    int UpgradePrice() const;
    int GetCustomIncomeAmount(int targetUpgradeLevel) const;

    void Init(const std::string& villageId);
    void AddToVillage();
    // Paid (or, during "UpgradeVillageBuilding", free) upgrade; nothing beyond level 10.
    void UpgradeBuilding();
    void Upgrade();
    void OnClick();
    void PlaySpawnAnimation();
    void SetVisual(bool value);
    void SetTutorialPanel(bool value);
    void CheckMaterial();

    void RentManagerUpdateHandler(float timeRatio);
    void RentGivenHandler(int totalRegularRent);
    void HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task);
    void TutorialHandler(TutorialManager::TutorialStep& step);

    void Start() override;

private:
    engine::Transform* IncomeBar() const;
    void ShowIncome();
};

class VillageManager : public Singleton<VillageManager> {
public:
    static constexpr const char* kDustBlast = "Prefabs/Effects/WhiteDustBlast";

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
    // The newest house drops onto its plot once the camera has arrived.
    void TranslateToVillageStartedHandler(float cameraChangeTime);

    void Awake() override;
    void Start() override;
};
