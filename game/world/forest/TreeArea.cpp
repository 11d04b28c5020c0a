/*
 * Fills an area's slots with trees and follows them until they are cut. LoadData must come first,
 * because it creates the slots and their records; LoadAsset then takes template paths from the
 * current forest and calls Init to spawn the trees. Tree events flow back into the slot records,
 * and OnCleared is raised when a cut leaves no uncut slot. Close undoes Init by unhooking the
 * trees and returning them to the pool, while ResetArea clears the slot records as well.
 */
#include "game/world/forest/TreeArea.h"

#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "game/foundation/DataManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeController.h"
#include "game/world/items/Resource.h"

TY_REGISTER(TreeSystem::TreeArea);

namespace TreeSystem {

SpawnPoint::SpawnPoint(std::string id, engine::Transform* point, bool generateGear, bool isSpecial)
    : Point(point), isSpecial(isSpecial), generateGear(generateGear) {
    if (auto* dm = DataManager::Instance()) data = dm->GetData<SpawnPoint_Data>(id);
    if (!data) data = std::make_shared<SpawnPoint_Data>(std::move(id));
}

// Returns the saved slot to its uncut state, with its log not yet completed and no cut direction.
void SpawnPoint::ResetArea() {
    data->SetCompleted(false);
    data->SetLogCompleted(false);
    data->SetCutDirection(engine::Vector3(0.0f));
}

void TreeArea::Awake() { spawnSpecial = !specialPoints.empty(); }

void TreeArea::LoadData(const std::string& id) {
    spawnSpecial = !specialPoints.empty();
    if (auto* dm = DataManager::Instance()) data = dm->GetData<TreeArea_Data>(id);
    if (!data) data = std::make_shared<TreeArea_Data>(id);
    const int count = static_cast<int>(points.size());
    // A roll of the wrong length (the content changed) is rolled again too.
    const int wanted = std::min(numberOfGears, count);
    // A valid roll is kept so that the gears stay on the same trees between loads. With 12 points
    // and 3 gears, a saved list of 12 entries with 3 set is reused; one with 2 set is rolled
    // again.
    if (data->GearIndex().empty() || static_cast<int>(data->GearIndex().size()) != count ||
        GenerateCount() != wanted)
        data->SetGearIndex(GenerateRandomBooleanList(count, numberOfGears));
    SpawnPoints.clear();
    const std::vector<bool> gears = data->GearIndex();
    for (int i = 0; i < count; ++i)
        SpawnPoints.push_back(std::make_shared<SpawnPoint>("SpawnPoint_" + id + "_" + std::to_string(i),
                                                           points[i].Get(), gears[i], false));
    // Special slots number from 0 again, and the suffix keeps their ids apart from the ordinary
    // ones. They carry a gear in addition to numberOfGears, not as part of it.
    for (size_t j = 0; j < specialPoints.size(); ++j)
        SpawnPoints.push_back(std::make_shared<SpawnPoint>(
            "SpawnPoint_" + id + "_" + std::to_string(j) + "_Special", specialPoints[j].Get(), true, true));
}

std::vector<bool> TreeArea::GenerateRandomBooleanList(int count, int trueCount) {
    std::vector<bool> list(static_cast<size_t>(std::max(count, 0)), false);
    // More gears than slots gives one gear per slot.
    const int target = std::min(trueCount, count);
    int marked = 0;
    while (marked < target) {
        const int i = engine::Random::Range(0, count);
        // A slot drawn before is not counted, so the draw is repeated until a free one comes up.
        if (list[i]) continue;
        list[i] = true;
        ++marked;
    }
    return list;
}

int TreeArea::GenerateCount() const {
    int n = 0;
    if (data)
        for (bool b : data->GearIndex()) n += b ? 1 : 0;
    return n;
}

void TreeArea::LoadAsset() {
    ForestManager* manager = ForestManager::Instance();
    Forest* forest = manager ? manager->CurrentForest() : nullptr;
    if (!forest) {
        engine::Log::Warning("TreeArea {}: no current forest to take templates from", gameObject()->name());
        return;
    }
    // A visualLevel of 2 asks the forest for "Tree_2".
    treePrefab = forest->GetTree("Tree_" + std::to_string(visualLevel));
    if (spawnSpecial) specialTreePrefab = forest->GetTree("STree");
    Init();
}

void TreeArea::Init() {
    // Built again while the same forest stays current: the old trees go back first.
    if (!Trees.empty()) Close();
    for (auto& slot : SpawnPoints) {
        const std::string& path = slot->isSpecial ? specialTreePrefab : treePrefab;
        engine::Transform* point = slot->Point.Get();
        if (path.empty() || !point) {
            engine::Log::Warning("TreeArea {}: a slot has no template or point", gameObject()->name());
            continue;
        }
        engine::GameObject* go = engine::Pool::Spawn(path, point->position(), point->rotation(), point);
        TreeController* tree = go ? go->GetComponent<TreeController>() : nullptr;
        if (!tree) {
            engine::Log::Warning("TreeArea {}: {} is not a tree", gameObject()->name(), path);
            if (go) engine::Pool::Despawn(go);
            continue;
        }
        go->transform()->SetLocalPosition(engine::Vector3(0.0f));
        go->transform()->SetLocalRotation(engine::math::Identity());
        // The tree gets its slot before its visuals are loaded and before a saved cut is applied.
        tree->SetSpawnPoint(slot, isOptional);
        Hooks h;
        h.tree = tree;
        // Hooked for cut trees too, because the log has its own completed flag, separate from the
        // cut.
        h.logCompleted = tree->OnLogCompleted.Subscribe(this, &TreeArea::TreeLogCompletedEvent);
        tree->LoadAsset(visualLevel);
        // A slot cut earlier gets its cut state back without a completion hook, so restoring it
        // cannot run TreeCompletedEvent and raise OnCleared again. Its handle stays unset, which
        // Close tests for.
        if (slot->Completed()) tree->CutInit(slot);
        else h.completed = tree->OnCompleted.Subscribe(this, &TreeArea::TreeCompletedEvent);
        hooks_.push_back(h);
        Trees.emplace_back(tree);
    }
    if (isUsed) Use();
    if (ForestManager* manager = ForestManager::Instance())
        if (Forest* forest = manager->CurrentForest()) forest->CheckArea(this);
}

void TreeArea::Use() {
    for (auto& t : Trees)
        if (t) t->Use();
}

// More than a query: at the first uncut slot it calls Use on the trees and refreshes their markers
// before answering false. An area without slots counts as completed.
bool TreeArea::CheckCompleted() {
    for (auto& slot : SpawnPoints) {
        if (slot->Completed()) continue;
        Use();
        CheckTargetActive();
        return false;
    }
    return true;
}

bool TreeArea::CheckCraftCompleted() const {
    for (auto& slot : SpawnPoints)
        if (!slot->LogCompleted()) return false;
    return true;
}

// Applies the same test as CheckCompleted but without its side effects, so it can be asked freely.
bool TreeArea::CheckTutorialCompleted() const {
    int cut = 0;
    for (auto& slot : SpawnPoints) cut += slot->Completed() ? 1 : 0;
    return cut >= static_cast<int>(SpawnPoints.size());
}

void TreeArea::CheckTargetActive() {
    std::vector<TreeController*> open;
    for (auto& t : Trees)
        if (t && !t->Completed) open.push_back(t.Get());
    const size_t n = open.size();
    // Markers appear when five or fewer trees are left. During the first task of chapter 1 the
    // limit is twelve: with 8 trees open they show in that task, but otherwise stay off until 5
    // remain.
    bool show = n <= 5;
    if (!show) {
        auto* tasks = TaskSystem::LevelTaskManager::Instance();
        const bool firstTask = tasks && tasks->CurrentLevelTaskDataEvent &&
                               tasks->CurrentLevelTaskDataEvent->ChapterIndex == 1 && tasks->TaskStatIndex == 0;
        show = firstTask && n <= 12;
    }
    for (TreeController* t : open) t->TargetActive(show);
}

void TreeArea::ResetArea() {
    // With the slot flags cleared, the next Init treats each tree as uncut and hooks its
    // completion again.
    for (auto& slot : SpawnPoints) slot->ResetArea();
    Close();
}

void TreeArea::Close() {
    for (Hooks& h : hooks_) {
        TreeController* tree = h.tree.Get();
        if (!tree) continue;
        // Unhooked before the reset and the despawn, so that neither the reset nor a later use of
        // the pooled tree can reach this area's handlers.
        if (h.completed) tree->OnCompleted.Unsubscribe(h.completed);
        if (h.logCompleted) tree->OnLogCompleted.Unsubscribe(h.logCompleted);
        tree->ResetTree();
        engine::Pool::Despawn(tree->gameObject());
    }
    hooks_.clear();
    Trees.clear();
}

void TreeArea::CutAllTrees() {
    for (auto& t : Trees) {
        if (!t) continue;
        // The two outcomes of the draw make a tree fall along either positive or negative Z.
        const engine::Vector3 direction =
            engine::Random::Range(0, 2) == 1 ? engine::Vector3(0, 0, 1) : engine::Vector3(0, 0, -1);
        t->ForceCut(direction, false);
    }
}

void TreeArea::TreeCompletedEvent(SpawnPoint* slot, bool, Resource*) {
    // The slot has to be marked first, because CheckCompleted reads the slots; otherwise the last
    // tree would still look uncut and OnCleared would not be raised.
    if (slot) slot->OnCompleted();
    CheckTargetActive();
    if (CheckCompleted()) OnCleared.Raise();
}

// Only records the log on its slot; no event follows, so callers learn of it through
// CheckCraftCompleted.
void TreeArea::TreeLogCompletedEvent(SpawnPoint* slot, bool) {
    if (slot) slot->OnLogCompleted();
}

}  // namespace TreeSystem
