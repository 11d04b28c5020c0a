/*
 * Runs the replanting of a cut forest: each spot stores whether it is planted, and the owner
 * counts the spots and ends the job. OnSpawn has to hand over the forest before Start, which
 * otherwise gives up without loading. StartPlanting spawns a sapling, Plant records it and raises
 * OnPlanted at once, and Settle puts the tree in place, possibly after a delay. The owner listens
 * to OnPlanted and, at a full count or on a day change, locks planting and asks the changer point
 * for the loader. A day change also leaves a completed mark that makes the next Load start with
 * bare spots.
 */
#include "game/world/forest/PlantableForest.h"

#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Timer.h"
#include "game/foundation/Vibration.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/TaskManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"
#include "game/world/vehicles/ui/SeedUI.h"

namespace TreeSystem {

TY_REGISTER(OffScreenIndicatorTarget);
TY_REGISTER(PlantArea);
TY_REGISTER(PlantableForest);

namespace {
// Without a DataManager a new record stands in, so the replanting can still run on default values.
template <typename T>
std::shared_ptr<T> Record(const std::string& id) {
    if (DataManager* dm = DataManager::Instance()) return dm->GetData<T>(id);
    return std::make_shared<T>(id);
}

void Pop(engine::GameObject* tree, float size, float duration, float delay = 0) {
    engine::Tween::Scale(tree->transform(), size, duration).SetDelay(delay).SetLink(tree);
}
}  // namespace

// ---- one spot

void PlantArea::LoadData(const std::string& id, int index, bool isCompleted) {
    // The marker starts hidden; CheckTargetIndicators may switch it on after all the spots are
    // loaded.
    if (auto* marker = GetComponentInChildren<OffScreenIndicatorTarget>(true)) {
        targetIndicator = marker->gameObject();
        marker->gameObject()->SetActive(false);
    }
    data = Record<PlantArea_Data>("PlantArea_" + id + "_" + std::to_string(index));
    // The replanting was ended by a day change, so the old planted flag is dropped and no sapling
    // is restored.
    if (isCompleted) data->SetIsPlanted(false);
    if (!IsPlanted()) return;
    // The template path comes from the owner, which is why Load sets plantableForest before
    // calling this.
    PlantableForest* owner = plantableForest.Get();
    const std::string path = owner ? owner->PlantPrefab() : std::string();
    engine::GameObject* tree = path.empty() ? nullptr
                                            : engine::Pool::Spawn(path, transform()->position(),
                                                                  transform()->rotation(), transform());
    if (tree) {
        tree->transform()->SetLocalPosition(engine::Vector3(0));
        tree->transform()->SetLocalRotation(engine::math::Identity());
    }
    Plant(tree, 0, true);
}

void PlantArea::StartPlanting(engine::Transform* plantSpawnPosition, engine::Transform* rotatingPart,
                              float delay) {
    PlantableForest* owner = plantableForest.Get();
    // A spot that is already planted, or one reached after planting was locked, is left alone, so
    // driving over it again does nothing.
    if (IsPlanted() || !owner || owner->lockPlanting) return;
    const std::string path = owner->PlantPrefab();
    const engine::Vector3 at = plantSpawnPosition ? plantSpawnPosition->position() : transform()->position();
    const engine::Quaternion rot = engine::math::Euler(engine::Vector3(90, 0, 0));
    // The sapling starts at the planter's spawn position as a child of rotatingPart, and stays
    // attached to it until Settle moves it under the spot.
    engine::GameObject* tree = path.empty() ? nullptr : engine::Pool::Spawn(path, at, rot, rotatingPart);
    if (tree) tree->transform()->SetPosition(at);
    Plant(tree, delay, false);
}

void PlantArea::Plant(engine::GameObject* tree, float delay, bool fromLoad) {
    if (!data) return;
    // Set before the event is raised, because the owner's handler counts spots by this flag. It is
    // also set before the tree is checked, so a missing template still lets the replanting finish,
    // and before the delay, so the spot counts while its sapling is still on the way.
    data->SetIsPlanted(true);
    OnPlanted.Raise();
    // A restored sapling was credited to the tasks when it was first planted; crediting it here
    // would add progress at each load.
    if (!fromLoad) {
        if (auto* tasks = TaskSystem::TaskManager::Instance()) tasks->Process(TaskType::PLANT_TREES, false);
        if (auto* levels = TaskSystem::LevelTaskManager::Instance()) levels->Process(TaskType::PLANT_TREES);
    }
    if (!tree) {
        engine::Log::Warning("PlantArea {}: no sapling template", data->Id);
        return;
    }
    // The sapling may be destroyed during the delay, so the callback holds a Ref and skips
    // settling if it is empty.
    engine::Ref<engine::GameObject> sapling(tree);
    auto settle = [this, sapling, fromLoad] {
        if (engine::GameObject* t = sapling.Get()) Settle(t, fromLoad);
    };
    GameManager* gm = GameManager::Instance();
    // With no delay or no timer the sapling settles immediately.
    if (delay > 0 && gm && gm->Timer())
        gm->Timer()->Add(this, settle, delay);
    else
        settle();
}

void PlantArea::Settle(engine::GameObject* tree, bool fromLoad) {
    engine::Transform* t = tree->transform();
    t->SetParent(transform(), true);
    // This is the world rotation, so the sapling ends up with the same orientation whatever way
    // the spot is turned, and the tilt from StartPlanting is undone.
    t->SetRotation(engine::math::Identity());
    t->SetLocalPosition(engine::Vector3(0));
    // Running tweens are stopped first so that they do not compete with the scaling below.
    engine::Tween::Kill(t);
    ForestManager* forests = ForestManager::Instance();
    const bool fertilised = forests && forests->FertilisedForestIndex() >= 0;
    engine::Ref<engine::GameObject> ref(tree);
    // The sapling swells to 1.25 in 0.2 seconds and drops to 1.0 in 0.1. If a forest is fertilised
    // it then waits 0.25 and grows to 1.5 over 3 more, 3.55 seconds altogether. Each step looks
    // the tree up again, since it may have gone in between.
    engine::Tween::Scale(t, 1.25f, 0.2f).SetLink(tree).OnComplete([ref, fertilised] {
        engine::GameObject* g = ref.Get();
        if (!g) return;
        engine::Tween::Scale(g->transform(), 1.0f, 0.1f).SetLink(g).OnComplete([ref, fertilised] {
            if (engine::GameObject* s = ref.Get(); s && fertilised) Pop(s, 1.5f, 3.0f, 0.25f);
        });
    });
    // Stored before the return for loading, so Reset and FertilizeSmallTrees can reach restored
    // saplings too. What follows is sound, dust and vibration for a live planting only.
    plantedTree = tree;
    if (fromLoad) return;
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("Plant")) item->Play();
    if (engine::GameObject* fx =
            engine::Pool::Spawn(kEffect, transform()->position(), engine::math::Identity(), transform()))
        engine::Pool::Despawn(fx, 1.0f);
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
}

// The tree is handed back while the planted flag is still set, since that flag guards the despawn;
// clearing the flag first would leave the sapling standing.
void PlantArea::Reset() {
    if (IsPlanted())
        if (engine::GameObject* t = plantedTree.Get()) engine::Pool::Despawn(t);
    plantedTree = nullptr;
    if (data) data->SetIsPlanted(false);
}

void PlantArea::SetTargetIndicator(bool value) {
    if (engine::GameObject* m = targetIndicator.Get()) m->SetActive(value);
}

// ---- the whole planting

Forest* PlantableForest::SpawnerForest() const { return spawnerForest.Get(); }
void PlantableForest::OnSpawn(Forest* forest) { spawnerForest = forest; }

// Built anew on each call, so a tier chosen through SeedSelected applies to saplings spawned
// afterwards. Without a forest the path is "Prefabs/Trees/Common/Plant".
std::string PlantableForest::PlantPrefab() const {
    const Forest* f = spawnerForest.Get();
    return "Prefabs/Trees/" + (f ? f->TierWord() : std::string("Common")) + "/Plant";
}

void PlantableForest::Start() {
    if (!spawnerForest) {
        engine::Log::Warning("PlantableForest '{}': placed without its forest", gameObject()->name());
        return;
    }
    Load();
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, &PlantableForest::OnNextDay);
    if (SeedUI* seeds = SeedUI::Instance()) seeds->OnSelected.Subscribe(this, &PlantableForest::SeedSelected);
    // Spots placed by a day change come after the first drive: the planter lesson starts now.
    if (auto* point = VehiclePlanterChangerPoint::Instance()) point->CheckTutorial();
}

void PlantableForest::OnDestroy() {
    // Our events drop a destroyed owner's subscriptions (also the day change's): a removed
    // planting never drives the player back again.
    if (SeedUI* seeds = SeedUI::Instance()) seeds->OnSelected.UnsubscribeAll(this);
    Singleton<PlantableForest>::OnDestroy();
}

void PlantableForest::Load() {
    Forest* spawner = spawnerForest.Get();
    if (!spawner) return;
    data = Record<PlantableForest_Data>("PlantableForest_" + spawner->Id());
    plantAreas.clear();
    int i = 0;
    for (PlantArea* area : gameObject()->GetComponentsInChildren<PlantArea>(false)) {
        plantAreas.emplace_back(area);
        area->plantableForest = this;
        // The index is part of the spot's record id and follows the order in which the children
        // are found. Reordering the spots in the template would attach saved flags to different
        // places.
        area->LoadData(spawner->Id(), i++, data->IsCompleted());
    }
    // One check for the whole list, made before subscribing. Restoring a spot raises OnPlanted
    // while the list is still growing: if the first of 10 spots is planted, the list would hold 1
    // spot with 1 planted and look finished.
    OnPlanted();
    for (auto& ref : plantAreas)
        if (PlantArea* area = ref.Get()) area->OnPlanted.Subscribe(this, &PlantableForest::OnPlanted);
    // The mark is used up once the spots have been cleared; left on, it would wipe new plantings
    // at the next load.
    if (data->IsCompleted()) data->SetIsCompleted(false);
}

int PlantableForest::GetPlantedCount() const {
    int planted = 0;
    for (const auto& ref : plantAreas)
        if (const PlantArea* a = ref.Get(); a && a->IsPlanted()) ++planted;
    return planted;
}

void PlantableForest::CheckTargetIndicators() {
    const int n = static_cast<int>(plantAreas.size());
    const int p = GetPlantedCount();
    // Markers wait until more than nine tenths are planted. With 20 spots, 18 is not enough; at 19
    // the last bare spot is marked, and at 20 the same pass hides its marker. With 10 spots or
    // fewer, only a full count passes.
    if (n == 0 || p <= 0.9 * n) return;
    for (auto& ref : plantAreas)
        if (PlantArea* a = ref.Get()) a->SetTargetIndicator(!a->IsPlanted());
}

void PlantableForest::OnPlanted() {
    CheckTargetIndicators();
    // The empty test matters because zero planted of zero spots would otherwise count as finished.
    if (!plantAreas.empty() && GetPlantedCount() == static_cast<int>(plantAreas.size())) OnFinished(true);
}

// Reached with true when all spots are planted and with false when the day ends; the value is
// passed on to the changer point's trigger. Nothing in this class sets lockPlanting back.
void PlantableForest::OnFinished(bool lockTrigger) {
    lockPlanting = true;
    if (auto* point = VehiclePlanterChangerPoint::Instance()) {
        point->lockTrigger = lockTrigger;
        point->ChangeToLoader(false);
    }
}

void PlantableForest::OnNextDay() {
    // Read by the next Load, which then clears the planted spots.
    if (data) data->SetIsCompleted(true);
    OnFinished(false);
}

void PlantableForest::FertilizeSmallTrees() {
    for (auto& ref : plantAreas) {
        PlantArea* a = ref.Get();
        // A spot whose sapling is still waiting to settle has no stored tree and is passed over;
        // Settle checks for fertiliser itself.
        if (!a || !a->IsPlanted()) continue;
        if (engine::GameObject* t = a->PlantedTree()) Pop(t, 1.5f, 2.0f);
    }
}

void PlantableForest::SeedSelected(const SeedStats& seed) {
    if (Forest* f = spawnerForest.Get()) f->SetTier(seed.Tier);
}

}  // namespace TreeSystem
