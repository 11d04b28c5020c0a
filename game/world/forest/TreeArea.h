#pragma once
// One row of tree slots at one depth of a forest: rolls its gear slots once, spawns a pooled
// tree on every slot and says when the row is cleared.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/world/forest/TreeArea_Data.h"

class Resource;

namespace TreeSystem {
class TreeController;

// The tree slot of an area (not the stack grid's slot).
class SpawnPoint {
public:
    engine::Ref<engine::Transform> Point;
    bool isSpecial = false;
    std::shared_ptr<SpawnPoint_Data> data;

    SpawnPoint(std::string id, engine::Transform* point, bool generateGear, bool isSpecial);

    bool Completed() const { return data->Completed(); }
    bool LogCompleted() const { return data->LogCompleted(); }
    engine::Vector3 CutDirection() const { return data->CutDirection(); }
    bool GenerateGear() const { return generateGear && !data->GearCollected(); }

    void SetDirection(const engine::Vector3& direction) { data->SetCutDirection(direction); }
    void OnCompleted() { data->SetCompleted(true); }
    void OnLogCompleted() { data->SetLogCompleted(true); }
    void OnCollectGear() { data->SetGearCollected(true); }
    void ResetArea();

private:
    bool generateGear = false;
};

class TreeArea : public engine::Component {
public:
    engine::Event<> OnCleared;

    int visualLevel = 1;
    int numberOfGears = 0;
    float zAxis = 0;
    bool isOptional = false;
    bool isUsed = false;
    std::vector<engine::Ref<engine::Transform>> points;
    std::vector<engine::Ref<engine::Transform>> specialPoints;
    bool spawnSpecial = false;
    std::vector<engine::Ref<TreeController>> Trees;
    std::shared_ptr<TreeArea_Data> data;
    std::vector<std::shared_ptr<SpawnPoint>> SpawnPoints;
    // Pool paths of the row's templates (empty: none found).
    std::string treePrefab;
    std::string specialTreePrefab;

    static void Describe(engine::TypeBuilder<TreeArea>& t) {
        t.Field("visualLevel", &TreeArea::visualLevel)
            .Field("numberOfGears", &TreeArea::numberOfGears)
            .Field("zAxis", &TreeArea::zAxis)
            .Field("isOptional", &TreeArea::isOptional)
            .Field("isUsed", &TreeArea::isUsed)
            .Field("points", &TreeArea::points)
            .Field("specialPoints", &TreeArea::specialPoints);
    }

    int VisualLevel() const { return visualLevel; }
    float ZAxis() const { return zAxis; }
    bool SpawnSpecial() const { return spawnSpecial; }

    void Awake() override;
    void LoadData(const std::string& id);
    void LoadAsset();
    void Init();
    void Use();
    bool IsCompleted() { return CheckCompleted(); }
    bool IsCraftCompleted() const { return CheckCraftCompleted(); }
    bool IsTutorialCompleted() const { return CheckTutorialCompleted(); }
    bool CheckCompleted();
    bool CheckCraftCompleted() const;
    bool CheckTutorialCompleted() const;
    void CheckTargetActive();
    int GenerateCount() const;
    static std::vector<bool> GenerateRandomBooleanList(int count, int trueCount);
    void ResetArea();
    void Close();
    void CutAllTrees();
    void TreeCompletedEvent(SpawnPoint* slot, bool isAutomation, Resource* log);
    void TreeLogCompletedEvent(SpawnPoint* slot, bool isOptional);

private:
    // Subscription ids on each live tree, so Close can drop exactly ours.
    struct Hooks {
        engine::Ref<TreeController> tree;
        engine::SubscriptionId completed = 0, logCompleted = 0;
    };
    std::vector<Hooks> hooks_;
};
}  // namespace TreeSystem
