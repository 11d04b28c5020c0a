#pragma once
// The planting spots placed where a plantable forest stood, the day after it was cut: the
// planter sows a sapling on each spot it drives over; all planted, or the day over, and the
// player is put back in the loader. The seed chosen for it sets the forest's tier.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "game/foundation/Singleton.h"
#include "game/world/forest/PlantArea_Data.h"
#include "game/world/forest/SeedStats.h"

namespace TreeSystem {
class Forest;
class PlantableForest;

// Marks a spot's off-screen marker; the spot shows it once most spots are planted.
class OffScreenIndicatorTarget : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<OffScreenIndicatorTarget>&) {}
};

class PlantArea : public engine::Component {
public:
    static constexpr const char* kEffect = "Prefabs/Effects/GibletExplodeDirt";

    std::shared_ptr<PlantArea_Data> data;
    engine::Event<> OnPlanted;
    engine::Ref<PlantableForest> plantableForest;
    engine::Ref<engine::GameObject> plantedTree;
    engine::Ref<engine::GameObject> targetIndicator;

    static void Describe(engine::TypeBuilder<PlantArea>&) {}

    bool IsPlanted() const { return data && data->IsPlanted(); }
    engine::GameObject* PlantedTree() const { return plantedTree.Get(); }

    void LoadData(const std::string& id, int index, bool isCompleted);
    void StartPlanting(engine::Transform* plantSpawnPosition, engine::Transform* rotatingPart, float delay);
    void Plant(engine::GameObject* tree, float delay, bool fromLoad);
    void Reset();
    void SetTargetIndicator(bool value);

private:
    void Settle(engine::GameObject* tree, bool fromLoad);
};

class PlantableForest : public Singleton<PlantableForest> {
public:
    std::shared_ptr<PlantableForest_Data> data;
    std::vector<engine::Ref<PlantArea>> plantAreas;
    engine::Ref<Forest> spawnerForest;
    bool lockPlanting = false;

    static void Describe(engine::TypeBuilder<PlantableForest>&) {}

    TreeSystem::Forest* SpawnerForest() const;
    // The sapling template of the spawner forest's tier.
    std::string PlantPrefab() const;

    void OnSpawn(Forest* forest);
    void Load();
    void OnPlanted();
    void CheckTargetIndicators();
    int GetPlantedCount() const;
    void OnFinished(bool lockTrigger);
    void SeedSelected(const SeedStats& seed);
    void OnNextDay();
    void FertilizeSmallTrees();

    void Start() override;
    void OnDestroy() override;
};
}  // namespace TreeSystem
