#pragma once
// Knows every forest of the map and picks the one of the current day slot; decides when the
// next cut tree may drop a power-up pickup and which forest grows fertilised.
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/Singleton.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager_Data.h"

class ForestManager : public Singleton<ForestManager> {
public:
    engine::Event<TreeSystem::Forest*> OnForestChanged;

    std::string id = "ForestManager";
    std::vector<engine::Ref<TreeSystem::Forest>> forests;
    std::shared_ptr<ForestManager_Data> data;
    engine::Ref<engine::GameObject> forestNextDayWarning;

    static void Describe(engine::TypeBuilder<ForestManager>& t) {
        t.Field("id", &ForestManager::id).Field("forestNextDayWarning", &ForestManager::forestNextDayWarning);
    }

    TreeSystem::Forest* CurrentForest() const { return currentForest_.Get(); }
    bool PowerUpGenerating() const { return powerUpGenerating_; }
    void SetPowerUpGenerating(bool value) { powerUpGenerating_ = value; }
    int FertilisedForestIndex() const { return data ? data->FertilisedForestIndex() : -1; }

    void Awake() override;
    void Start() override;
    void Update() override;

    void InitForest();
    TreeSystem::Forest* GetForest() const;
    void ResetForests();
    void CheckPowerUpGenerate(bool isPower);
    void CancelPowerUpGenerate(bool resetTime);
    void SetFertilised();
    bool IsFertilised(TreeSystem::Forest* forest);
    void DisplayWarning(float value);

    // The day cycle's slot and day counter (1 while there is no day cycle in the scene).
    static int TempDay();
    static int CurrentDay();
    // The map this scene plays (1 while the level tasks are not in the scene).
    static int MapIndex();

private:
    engine::Ref<TreeSystem::Forest> currentForest_;
    bool powerUpGenerating_ = false;
};
