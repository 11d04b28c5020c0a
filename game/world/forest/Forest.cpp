/*
 * Decides what a forest shows on each day and keeps count of its cutting. Awake gathers the tree
 * areas and works out which tree and log templates they need; CheckForest then runs at the start
 * and on each new day. It places a preview, root or planting object beside the forest, and only on
 * the forest's own day loads the templates, built in or by address. Once the last template is in,
 * the areas are told to load. From then on tree events feed the counters, and CheckTrees decides
 * whether the forest is finished.
 */
#include "game/world/forest/Forest.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "engine/core/Serialization.h"
#include "engine/core/Time.h"
#include "game/foundation/AddressableAssetHolder.h"
#include "game/foundation/AddressableManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/progression/days/DayManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/PlantableForest.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/forest/TreeController.h"
#include "game/world/items/Resource.h"
#include "game/foundation/Extensions.h"

TY_REGISTER(TreeSystem::Forest);

namespace TreeSystem {

void Forest::Awake() {
    if (auto* dm = DataManager::Instance()) data = dm->GetData<Forest_Data>(id);
    // Without stored data the forest works on a fresh record, so the other methods can use data
    // without a null test.
    if (!data) data = std::make_shared<Forest_Data>(id);
    areas.clear();
    for (engine::Transform* child : transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        if (auto* a = child->gameObject()->GetComponent<TreeArea>()) areas.emplace_back(a);
    }
    for (size_t i = 0; i < areas.size(); ++i) {
        TreeArea* area = areas[i].Get();
        // The save key is the position among the active children that have a TreeArea. For id "A"
        // with an area, an inactive child and another area, the keys are A_0 and A_1, so switching
        // a child on or off, or reordering them, moves the saved data to other areas.
        area->LoadData(id + "_" + std::to_string(i));
        area->OnCleared.Subscribe(this, &Forest::CheckAreaEvent);
        // Each visual level is kept once, since InitAreas compares the number of names with the
        // number of templates. Levels 1, 3, 1 give Tree_1, Tree_3, STree and SLog, Log_1, Log_3.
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

// Null both for a forest without areas and for a last area that is gone.
engine::Transform* Forest::LastAreaTransform() const {
    return areas.empty() || !areas.back() ? nullptr : areas.back()->transform();
}

bool Forest::ForestCraftCompleted() const {
    for (auto& a : areas)
        if (a && !a->IsCraftCompleted()) return false;
    return true;
}

// True only on day 1, while the config does not close the tutorial and the first unfinished area
// has visual level 1. When all areas are done there is no such area and the answer is false.
bool Forest::IsTutorialActive() {
    auto* dm = DataManager::Instance();
    if ((dm && dm->Config() && dm->Config()->TutorialClose) || ForestManager::CurrentDay() != 1) return false;
    TreeArea* area = GetTreeArea(false);
    return area && area->visualLevel == 1;
}

// Areas count as worked through in child order, so the first unfinished one is the current one.
// With all finished, the flag chooses between the last area and null.
TreeArea* Forest::GetTreeArea(bool ifNullGetLast) {
    for (auto& a : areas)
        if (a && !a->IsCompleted()) return a.Get();
    return ifNullGetLast && !areas.empty() ? areas.back().Get() : nullptr;
}

// Searches from the back, so this is the finished area furthest along the row, not the one
// finished most recently.
TreeArea* Forest::GetLastCompletedArea() {
    for (auto it = areas.rbegin(); it != areas.rend(); ++it)
        if (*it && (*it)->IsCompleted()) return it->Get();
    return nullptr;
}

// Only stores the choice; scenery and templates follow the new tier at the next CheckForest.
void Forest::SetTier(ResourceTier tier) {
    data->SetTier(tier);
    data->SetTierSelected(true);
}

// An empty result means either an unknown name or a template whose file was not found, as
// InitTrees stores an empty path for the latter.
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
        // Dropping our old subscriptions first makes repeated calls for an area harmless; a
        // doubled CheckTreeEvent would count each cut log twice.
        tree->OnCompleted.UnsubscribeAll(this);
        tree->OnLogCompleted.UnsubscribeAll(this);
        tree->OnLogCollected.UnsubscribeAll(this);
        tree->OnCompleted.Subscribe(this, &Forest::CheckTreeEvent);
        tree->OnLogCompleted.Subscribe(this, &Forest::CheckLogs);
        tree->OnLogCollected.Subscribe(this, &Forest::LogCollectedEvent);
    }
}

// Adds a log to the live count without touching NumberOfCuts, which only CheckTreeEvent raises.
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

// Goes through the trees of all areas, then lets the vehicle point refresh its panel.
void Forest::CheckCurrentArea() {
    for (auto& a : areas)
        if (a)
            for (auto& t : a->Trees)
                if (t) t->CheckUnlock();
    if (auto* dock = VehicleChangerPoint::Instance()) dock->CheckPanel();
}

void Forest::CutForest() {
    for (auto& a : areas)
        if (a) a->CutAllTrees();
}

namespace {
// Turns a missing prefab into an empty path, which Place answers with null, so that piece of
// scenery is simply left out.
std::string Builtin(const std::string& path) {
    return engine::Resources::Exists(path, ".prefab.json") ? path : std::string();
}
}  // namespace

engine::GameObject* Forest::Place(const std::string& path) {
    if (path.empty()) return nullptr;
    // Beside the forest, so it shows while the forest's own object is hidden.
    return engine::Instantiate(std::string_view(path), transform()->position(), engine::math::Identity(),
                               transform()->parent());
}

void Forest::DestroyRoot() {
    if (engine::GameObject* r = root.Get()) engine::Destroy(r);
}

// Returns true only when an asset already held was placed at once. Otherwise it waits for the
// holder's event, and holderSub_ keeps repeated checks from subscribing twice.
bool Forest::TakePreviewFromHolder(bool useHeld) {
    AddressableAssetHolder* holder = GetComponent<AddressableAssetHolder>();
    assetsHolder = holder;
    if (!holder) {
        engine::Log::Warning("Forest {}: no asset holder for its preview", id);
        return false;
    }
    if (useHeld && holder->CurrentAsset()) {
        HandleAssetLoaded(holder->CurrentAsset());
        return true;
    }
    if (!holderSub_) holderSub_ = holder->OnAssetLoaded.Subscribe(this, &Forest::HandleAssetLoaded);
    return false;
}

void Forest::HandleAssetLoaded(std::shared_ptr<const engine::DeliveredAsset> asset) {
    // An empty delivery keeps the subscription, so a later one can still bring the preview.
    if (!asset) return;
    // Remembering the path lets later checks place the preview directly. CheckForest does not
    // overwrite it for an addressable common forest.
    combinePrefab = asset->resourcePath;
    if (engine::GameObject* old = forest.Get()) engine::Destroy(old);
    forest = Place(combinePrefab);
    if (AddressableAssetHolder* holder = assetsHolder.Get(); holder && holderSub_) holder->OnAssetLoaded.Unsubscribe(holderSub_);
    holderSub_ = 0;
}

// Chooses scenery by the distance between this forest's day and the temp day. With temp day 5,
// days 4 and 7 get the plantable object, days 3 and 6 the growing one or, if fertilised, mostly
// the full preview, and day 5 only loses its root. The early preview in the first branch wins over
// these. False tells CheckForest to stop; it is returned only on days when the forest's own object
// is off.
bool Forest::PlacePlantableScenery() {
    const int temp = ForestManager::TempDay();
    const int current = ForestManager::CurrentDay();
    auto* dm = DataManager::Instance();
    const int refreshDay = dm && dm->Config() ? dm->Config()->RefreshDay : 3;
    const bool byAddress = isAddressable && Tier() == ResourceTier::COMMON;
    if (root && day == temp) {
        DestroyRoot();
        root = nullptr;
    }
    if (day > temp && current >= forestVisibleDay && current < refreshDay) {
        if (!byAddress) forest = Place(combinePrefab);
        else if (!combinePrefab.empty()) {
            forest = Place(combinePrefab);
            return false;
        } else TakePreviewFromHolder(false);
    } else if (day + 1 == temp || day == temp + 2) {
        DestroyRoot();
        root = Place(plantablePrefab);
        // Gives the planting spots their way back to this forest; OnFertilised later finds them
        // again through root.
        if (engine::GameObject* placed = root.Get())
            if (auto* spots = placed->GetComponent<PlantableForest>()) spots->spawnerForest = this;
    } else if (day + 2 == temp || day == temp + 1) {
        DestroyRoot();
        ForestManager* manager = ForestManager::Instance();
        if (manager && manager->IsFertilised(this)) {
            if (!isAddressable) forest = Place(combinePrefab);
            else if (Tier() == ResourceTier::RARE) {
                root = Place(growingPrefab);
                return false;
            } else if (!combinePrefab.empty()) {
                forest = Place(combinePrefab);
                return false;
            } else TakePreviewFromHolder(true);
        } else {
            root = Place(growingPrefab);
        }
    }
    return true;
}

// A forest that is not plantable shows its preview ahead of its day and a root object afterwards.
// With day 4 and rootHiddenDay 7, the root is placed at temp day 5, kept by later checks, and
// removed once the current day reaches 7.
bool Forest::PlaceScenery() {
    if (plantable) return PlacePlantableScenery();
    const int temp = ForestManager::TempDay();
    const int current = ForestManager::CurrentDay();
    const bool byAddress = isAddressable && Tier() == ResourceTier::COMMON;
    if (day > temp && current >= forestVisibleDay) {
        if (byAddress && !combinePrefab.empty()) {
            forest = Place(combinePrefab);
            return false;
        }
        if (byAddress) TakePreviewFromHolder(false);
        else forest = Place(combinePrefab);
    }
    if (current >= rootHiddenDay && root) {
        DestroyRoot();
        root = nullptr;
    }
    if (!root && temp < rootHiddenDay && day < temp) root = Place(rootCombinePrefab);
    return true;
}

void Forest::CheckForest() {
    const std::string tierName = engine::EnumName(Tier());
    const std::string combines = "Prefabs/Trees/" + tierName + "/Combines/";
    // For an addressable common forest the path comes from HandleAssetLoaded, so it is left alone
    // here.
    if (!isAddressable || Tier() == ResourceTier::RARE) combinePrefab = Builtin(combines + "Combine" + id);
    rootCombinePrefab = Builtin(combines + "CombineForestRoot");
    growingPrefab = Builtin(combines + "CombineForestPlanted");
    plantablePrefab = Builtin(combines + "PlantableForest");
    // The preview is rebuilt on each check, unlike root, which the placing methods keep or replace
    // themselves.
    if (engine::GameObject* preview = forest.Get()) engine::Destroy(preview);
    forest = nullptr;
    // A finished forest that does not refresh is switched off here, before any new scenery is
    // placed.
    if (IsCompleted && !refresh) {
        gameObject()->SetActive(false);
        return;
    }
    gameObject()->SetActive(day == ForestManager::TempDay());
    if (!PlaceScenery()) return;
    // The forest's own object can be on while a parent is off; no templates are loaded then
    // either.
    if (!gameObject()->activeInHierarchy()) return;
    treePrefabs.clear();
    logPrefabs.clear();
    treeCount = logCount = 0;
    // Must change before the requests below copy it. An answer from an earlier check would
    // otherwise push treeCount or logCount past the expected number, and the equality test in
    // InitAreas would fail.
    ++checkCount_;
    // Called by name, so the string has to follow if the method is renamed.
    Invoke("CheckTrees", 0.2f);
    InitTrees();
    InitLogs();
    // The early returns above skip this, so a tier chosen ahead stays marked through checks made
    // on other days.
    data->SetTierSelected(false);
}

// Does nothing unless the object in root carries planting spots.
void Forest::OnFertilised() {
    engine::GameObject* placed = root.Get();
    if (auto* spots = placed ? placed->GetComponent<PlantableForest>() : nullptr) spots->FertilizeSmallTrees();
}

// Includes the manager's existence, on which RequestTemplate relies when it uses the instance
// without a test. Without a manager the built-in paths are used.
bool Forest::ByAddress() const {
    return isAddressable && Tier() == ResourceTier::COMMON && AddressableManager::Instance();
}

void Forest::RequestTemplate(const std::string& name, bool isTree) {
    const int map = ForestManager::MapIndex();
    const std::string address = isTree ? AddressableManager::TreeAddress(map, Tier(), name)
                                       : AddressableManager::LogAddress(map, Tier(), name);
    engine::Log::Info("LOADCONTROL:Forest:{}:{}-- {}", isTree ? "InitTrees" : "InitLogs", name, engine::Time::time());
    // The answer may come after the forest is gone, so the callback holds a Ref and tests it
    // rather than capturing this.
    engine::Ref<Forest> self(this);
    const int check = checkCount_;
    AddressableManager::Instance()->GetAddressable<engine::DeliveredAsset>(
        address,
        [self, check, name, isTree](std::shared_ptr<const engine::DeliveredAsset> asset) {
            Forest* f = self.Get();
            // A later check asked again; this answer belongs to the old one.
            if (!f || !asset || check != f->checkCount_) return;
            if (isTree) {
                f->treePrefabs.emplace_back(name, asset->resourcePath);
                ++f->treeCount;
            } else {
                f->logPrefabs.emplace_back(name, asset->resourcePath);
                ++f->logCount;
            }
            f->InitAreas();
        },
        true);
}

void Forest::InitTrees() {
    for (const std::string& name : trees) {
        if (name != "STree" && ByAddress()) {
            RequestTemplate(name, true);
            continue;
        }
        std::string path = name == "STree" ? "Prefabs/Trees/STree" : "Prefabs/Trees/" + TierWord() + "/" + name;
        if (!engine::Resources::Exists(path, ".prefab.json")) {
            engine::Log::Warning("Forest {}: no tree template {}", id, path);
            // The name is still stored and counted with an empty path; leaving it out would keep
            // InitAreas waiting for a template that never comes.
            path.clear();
        }
        treePrefabs.emplace_back(name, path);
        ++treeCount;
    }
    // Within CheckForest the log count is still zero here, so with built-in templates it is the
    // call at the end of InitLogs that gets through.
    InitAreas();
}

void Forest::InitLogs() {
    for (const std::string& name : logs) {
        if (name != "SLog" && ByAddress()) {
            RequestTemplate(name, false);
            continue;
        }
        std::string path =
            name == "SLog" ? "Prefabs/Trees/Common/Logs/SLog" : "Prefabs/Trees/" + TierWord() + "/Logs/" + name;
        // A forest without log models of its own drops the yard's plain log piece.
        if (!engine::Resources::Exists(path, ".prefab.json")) path = "Prefabs/Item/" + TierWord() + "/Log";
        logPrefabs.emplace_back(name, path);
        ++logCount;
    }
    InitAreas();
}

// Called after each batch and each delivery, and passes only when both counts are full. With three
// tree and three log names, five templates do nothing and the sixth starts the loading.
void Forest::InitAreas() {
    if (treeCount != static_cast<int>(trees.size()) || logCount != static_cast<int>(logs.size())) return;
    for (auto& a : areas)
        if (a) a->LoadAsset();
}

void Forest::CheckTreeEvent(SpawnPoint*, bool isAutomation, Resource* log) {
    if (isAutomation) ++autoCuttedLogsInForestCount;
    // A cut may come without a log object; it is counted all the same, so the count can exceed the
    // size of logsInForest.
    if (log) logsInForest.emplace_back(log);
    ++cuttedLogsInForestCount;
    // The saved total stops at its maximum instead of overflowing.
    data->SetNumberOfCuts(Extensions::SaturatingAdd(data->NumberOfCuts(), 1));
    CheckTrees();
}

void Forest::CheckTrees() {
    // Starts from true and looks for one unfinished area, so missing areas are passed over and a
    // forest without areas counts as finished.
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
        engine::Platform().analytics().Design("Forest_Finished:Map" + std::to_string(ForestManager::MapIndex()) + "_Forest" +
                                                   std::to_string(ForestManager::CurrentDay()) +
                                                   "_Player_level:" + std::to_string(level));
    }
    if (auto* dock = VehicleChangerPoint::Instance()) dock->CheckPanel();
}

void Forest::CheckAreaEvent() {
    // Reports the position of the next unfinished area, not of the one just cleared. After the
    // last area nothing is raised here; CheckTrees raises OnFinished instead.
    if (TreeArea* area = GetTreeArea(false)) OnAreaCleared.Raise(area->zAxis);
}

void Forest::CheckLogs(SpawnPoint*, bool isOptional) { OnLogProcessCompleted.Raise(isOptional); }

void Forest::LogCollectedEvent(SpawnPoint*, Resource* log, VehicleType) {
    // Both counters stop at zero. From 5 cut logs, 2 of them automatic, three collected logs leave
    // 2 and 0.
    if (cuttedLogsInForestCount > 0) --cuttedLogsInForestCount;
    if (autoCuttedLogsInForestCount > 0) --autoCuttedLogsInForestCount;
    // Also sweeps out references whose log has been destroyed without being collected.
    std::erase_if(logsInForest, [log](const engine::Ref<Resource>& r) { return !r || r.Get() == log; });
}

}  // namespace TreeSystem
