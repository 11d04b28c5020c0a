#pragma once
// One day's forest: owns its tree areas, picks the tree and log templates of its levels, counts
// the cuts and the felled logs still lying in it, and announces its progress.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/AssetDelivery.h"
#include "game/world/forest/Forest_Data.h"
#include "game/world/vehicles/VehicleType.h"

class Resource;
class AddressableAssetHolder;

namespace TreeSystem {
class TreeArea;
class SpawnPoint;

class Forest : public engine::Component {
public:
    engine::Event<bool> OnLogProcessCompleted;
    engine::Event<float> OnFinished;
    engine::Event<float> OnAreaCleared;

    bool isAddressable = false;
    bool refresh = false;
    bool plantable = false;
    std::string id;
    int day = 1;
    int rootHiddenDay = 0;
    int forestVisibleDay = 0;
    std::string treeRender;
    std::string treeName;
    std::vector<engine::Ref<TreeArea>> areas;
    std::shared_ptr<Forest_Data> data;
    bool IsCompleted = false;
    // Scenery templates as resource paths (empty: none found).
    std::string combinePrefab;
    std::string rootCombinePrefab;
    std::string growingPrefab;
    std::string plantablePrefab;
    engine::Ref<engine::GameObject> forest;
    engine::Ref<engine::GameObject> root;
    engine::Ref<AddressableAssetHolder> assetsHolder;
    int cuttedLogsInForestCount = 0;
    int autoCuttedLogsInForestCount = 0;
    std::vector<engine::Ref<Resource>> logsInForest;
    // Loaded templates as pool paths, by template name.
    std::vector<std::pair<std::string, std::string>> treePrefabs;
    std::vector<std::pair<std::string, std::string>> logPrefabs;
    std::vector<int> assetIndex;
    std::vector<std::string> trees;
    std::vector<std::string> logs;
    int treeCount = 0, logCount = 0;

    static void Describe(engine::TypeBuilder<Forest>& t) {
        t.Field("isAddressable", &Forest::isAddressable)
            .Field("refresh", &Forest::refresh)
            .Field("plantable", &Forest::plantable)
            .Field("id", &Forest::id)
            .Field("day", &Forest::day)
            .Field("rootHiddenDay", &Forest::rootHiddenDay)
            .Field("forestVisibleDay", &Forest::forestVisibleDay)
            .Field("treeRender", &Forest::treeRender)
            .Field("treeName", &Forest::treeName)
            .Method("CheckTrees", &Forest::CheckTrees);
    }

    const std::string& Id() const { return id; }
    int Day() const { return day; }
    bool IsRefresh() const { return refresh; }
    bool IsPlantable() const { return plantable; }
    const std::string& TreeRender() const { return treeRender; }
    const std::string& TreeName() const { return treeName; }
    int NumberOfCuts() const { return data ? data->NumberOfCuts() : 0; }
    ResourceTier Tier() const { return data ? data->Tier() : ResourceTier::COMMON; }
    bool TierSelected() const { return data && data->TierSelected(); }
    int CuttedLogsInForestCount() const { return cuttedLogsInForestCount; }
    int AutoCuttedLogsInForestCount() const { return autoCuttedLogsInForestCount; }
    const std::vector<engine::Ref<Resource>>& LogsInForest() const { return logsInForest; }
    engine::Transform* LastAreaTransform() const;
    bool ForestCraftCompleted() const;
    bool IsTutorialActive();

    void Awake() override;
    void Start() override;
    void Update() override;

    TreeArea* GetTreeArea(bool ifNullGetLast);
    TreeArea* GetLastCompletedArea();
    void SetTier(ResourceTier tier);
    // Pool path of the named template; empty when it was not found.
    std::string GetTree(const std::string& name) const;
    std::string GetResource(const std::string& name) const;
    void CheckArea(TreeArea* area);
    void LoadLogSpawned(Resource* log);
    void ResetForest();
    void CheckCurrentArea();
    void CutForest();
    void CheckTrees();
    void CheckForest();
    void InitTrees();
    void InitLogs();
    void InitAreas();
    void HandleAssetLoaded(std::shared_ptr<const engine::DeliveredAsset> asset);
    void OnFertilised();

    void CheckTreeEvent(SpawnPoint* slot, bool isAutomation, Resource* log);
    void CheckLogs(SpawnPoint* slot, bool isOptional);
    void LogCollectedEvent(SpawnPoint* slot, Resource* log, VehicleType collector);
    void CheckAreaEvent();

    // The map's tier word ("Common", "Rare").
    std::string TierWord() const;

private:
    // Places the scenery beside the forest; false ends the check early (a preview held by address).
    bool PlaceScenery();
    bool PlacePlantableScenery();
    engine::GameObject* Place(const std::string& path);
    void DestroyRoot();
    // Waits for the preview on the forest's own asset holder; true when it was there already.
    bool TakePreviewFromHolder(bool useHeld);
    engine::SubscriptionId holderSub_ = 0;
    bool ByAddress() const;
    void RequestTemplate(const std::string& name, bool isTree);
    int checkCount_ = 0;
};
}  // namespace TreeSystem
