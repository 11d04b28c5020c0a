#include "game/world/forest/Forest.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "game/progression/days/DayManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/forest/TreeController.h"
#include "game/world/items/Resource.h"

TY_REGISTER(TreeSystem::Forest);

namespace TreeSystem {

void Forest::Awake() {
    if (auto* dm = DataManager::Instance()) data = dm->GetData<Forest_Data>(id);
    if (!data) data = std::make_shared<Forest_Data>(id);
    areas.clear();
    for (engine::Transform* child : transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        if (auto* a = child->gameObject()->GetComponent<TreeArea>()) areas.emplace_back(a);
    }
    for (size_t i = 0; i < areas.size(); ++i) {
        TreeArea* area = areas[i].Get();
        area->LoadData(id + "_" + std::to_string(i));
        area->OnCleared.Subscribe(this, &Forest::CheckAreaEvent);
        if (std::find(assetIndex.begin(), assetIndex.end(), area->visualLevel) == assetIndex.end())
            assetIndex.push_back(area->visualLevel);
    }
    trees.clear();
    logs.clear();
    logs.push_back("SLog");
    for (int level : assetIndex) {
        trees.push_back("Tree_" + std::to_string(level));
        logs.push_back("Log_" + std::to_string(level));
    }
    trees.push_back("STree");
}

void Forest::Start() {
    CheckForest();
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.Subscribe(this, &Forest::CheckForest);
}

void Forest::Update() {}

std::string Forest::TierWord() const { return Tier() == ResourceTier::RARE ? "Rare" : "Common"; }

engine::Transform* Forest::LastAreaTransform() const {
    return areas.empty() || !areas.back() ? nullptr : areas.back()->transform();
}

bool Forest::ForestCraftCompleted() const {
    for (auto& a : areas)
        if (a && !a->IsCraftCompleted()) return false;
    return true;
}

bool Forest::IsTutorialActive() {
    auto* dm = DataManager::Instance();
    if ((dm && dm->Config() && dm->Config()->TutorialClose) || ForestManager::CurrentDay() != 1) return false;
    TreeArea* area = GetTreeArea(false);
    return area && area->visualLevel == 1;
}

TreeArea* Forest::GetTreeArea(bool ifNullGetLast) {
    for (auto& a : areas)
        if (a && !a->IsCompleted()) return a.Get();
    return ifNullGetLast && !areas.empty() ? areas.back().Get() : nullptr;
}

TreeArea* Forest::GetLastCompletedArea() {
    for (auto it = areas.rbegin(); it != areas.rend(); ++it)
        if (*it && (*it)->IsCompleted()) return it->Get();
    return nullptr;
}

void Forest::SetTier(ResourceTier tier) {
    data->SetTier(tier);
    data->SetTierSelected(true);
}

std::string Forest::GetTree(const std::string& name) const {
    for (auto& [n, path] : treePrefabs)
        if (n == name) return path;
    return {};
}

std::string Forest::GetResource(const std::string& name) const {
    for (auto& [n, path] : logPrefabs)
        if (n == name) return path;
    return {};
}

void Forest::CheckArea(TreeArea* area) {
    if (!area) return;
    for (auto& ref : area->Trees) {
        TreeController* tree = ref.Get();
        if (!tree) continue;
        tree->OnCompleted.UnsubscribeAll(this);
        tree->OnLogCompleted.UnsubscribeAll(this);
        tree->OnLogCollected.UnsubscribeAll(this);
        tree->OnCompleted.Subscribe(this, &Forest::CheckTreeEvent);
        tree->OnLogCompleted.Subscribe(this, &Forest::CheckLogs);
        tree->OnLogCollected.Subscribe(this, &Forest::LogCollectedEvent);
    }
}

void Forest::LoadLogSpawned(Resource* log) {
    ++cuttedLogsInForestCount;
    logsInForest.emplace_back(log);
}

void Forest::ResetForest() {
    for (auto& a : areas)
        if (a) a->ResetArea();
    cuttedLogsInForestCount = 0;
    autoCuttedLogsInForestCount = 0;
    logsInForest.clear();
    data->SetTierSelected(false);
}

void Forest::CheckCurrentArea() {
    for (auto& a : areas)
        if (a)
            for (auto& t : a->Trees)
                if (t) t->CheckUnlock();
}

void Forest::CutForest() {
    for (auto& a : areas)
        if (a) a->CutAllTrees();
}

void Forest::CheckForest() {
    if (engine::GameObject* preview = forest.Get()) engine::Destroy(preview);
    forest = nullptr;
    if (IsCompleted && !refresh) {
        gameObject()->SetActive(false);
        return;
    }
    gameObject()->SetActive(day == ForestManager::TempDay());
    if (!gameObject()->activeInHierarchy()) return;
    treePrefabs.clear();
    logPrefabs.clear();
    treeCount = logCount = 0;
    Invoke("CheckTrees", 0.2f);
    InitTrees();
    InitLogs();
    data->SetTierSelected(false);
}

void Forest::InitTrees() {
    for (const std::string& name : trees) {
        std::string path = name == "STree" ? "Prefabs/Trees/STree" : "Prefabs/Trees/" + TierWord() + "/" + name;
        if (!engine::Resources::Exists(path, ".prefab.json")) {
            engine::Log::Warning("Forest {}: no tree template {}", id, path);
            path.clear();
        }
        treePrefabs.emplace_back(name, path);
        ++treeCount;
    }
    InitAreas();
}

void Forest::InitLogs() {
    for (const std::string& name : logs) {
        std::string path =
            name == "SLog" ? "Prefabs/Trees/Common/Logs/SLog" : "Prefabs/Trees/" + TierWord() + "/Logs/" + name;
        // A forest without log models of its own drops the yard's plain log piece.
        if (!engine::Resources::Exists(path, ".prefab.json")) path = "Prefabs/Item/" + TierWord() + "/Log";
        logPrefabs.emplace_back(name, path);
        ++logCount;
    }
    InitAreas();
}

void Forest::InitAreas() {
    if (treeCount != static_cast<int>(trees.size()) || logCount != static_cast<int>(logs.size())) return;
    for (auto& a : areas)
        if (a) a->LoadAsset();
}

void Forest::CheckTreeEvent(SpawnPoint*, bool isAutomation, Resource* log) {
    if (isAutomation) ++autoCuttedLogsInForestCount;
    if (log) logsInForest.emplace_back(log);
    ++cuttedLogsInForestCount;
    data->SetNumberOfCuts(data->NumberOfCuts() + 1);
    CheckTrees();
}

void Forest::CheckTrees() {
    IsCompleted = true;
    for (auto& a : areas) {
        if (a && !a->IsCompleted()) {
            IsCompleted = false;
            break;
        }
    }
    GetTreeArea(false);
    if (IsCompleted) {
        OnFinished.Raise(2.0f);
        int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
        engine::Platform().analytics().Design("Forest_Finished:Map1_Forest" +
                                                   std::to_string(ForestManager::CurrentDay()) +
                                                   "_Player_level:" + std::to_string(level));
    }
}

void Forest::CheckAreaEvent() {
    if (TreeArea* area = GetTreeArea(false)) OnAreaCleared.Raise(area->zAxis);
}

void Forest::CheckLogs(SpawnPoint*, bool isOptional) { OnLogProcessCompleted.Raise(isOptional); }

void Forest::LogCollectedEvent(SpawnPoint*, Resource* log, VehicleType) {
    if (cuttedLogsInForestCount > 0) --cuttedLogsInForestCount;
    if (autoCuttedLogsInForestCount > 0) --autoCuttedLogsInForestCount;
    std::erase_if(logsInForest, [log](const engine::Ref<Resource>& r) { return !r || r.Get() == log; });
}

}  // namespace TreeSystem
