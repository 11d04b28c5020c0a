/*
 * Registers arrival on a map once its content has loaded, and takes the player to another map. On
 * waking it waits for the end of a loading burst or a stretch of idleness, and LoadMap then
 * updates the map register once. Travel goes from OpenMap, which refuses unsuitable targets,
 * through the transition screen to MapProgress and LoadScene, which saves before it starts
 * loading.
 */
#include "game/progression/maps/MapTransition.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/TransitionUI.h"
#include "game/foundation/ui/FloatingUI.h"

TY_REGISTER(MapSystem::MapTransition);

namespace MapSystem {

int MapTransition::Current() {
    MapTransition* t = Instance();
    return t ? t->mapIndex : 1;
}

void MapTransition::Awake() {
    AddressableManager* manager = AddressableManager::Instance();
    // With no manager there is no loading to wait for.
    if (!manager) {
        LoadMap();
        return;
    }
    manager->OnAddressableLoading.Subscribe(this, [this](bool loading) { MapLoadingEvent(loading); });
    // A map whose delivered content asks for nothing, or whose loads all ended before this woke,
    // never hears a burst end: it starts once the manager has stayed idle a while.
    StartRoutine(StartWhenIdle());
}

engine::Routine MapTransition::StartWhenIdle() {
    constexpr double kIdleWait = 1.0;  // seconds, as the transition card waits
    // Negative means not idle at the moment. Idle from 10.0, busy at 10.6 and idle again from 11.0
    // fires at about 12.0, since each busy frame restarts the wait.
    double idleSince = -1;
    while (!mapChecked) {
        co_await engine::NextFrame{};
        const AddressableManager* manager = AddressableManager::Instance();
        const double now = engine::Time::unscaledTimeAsDouble();
        // A manager that has disappeared counts as idle, so the wait can still end.
        if (manager && !manager->IsIdle()) {
            idleSince = -1;
            continue;
        }
        if (idleSince < 0) idleSince = now;
        if (now - idleSince >= kIdleWait) MapLoadingEvent(false);
    }
}

void MapTransition::MapLoadingEvent(bool loading) {
    // The start of a burst is ignored; its end is what counts.
    if (loading || mapChecked) return;
    LoadMap();
    if (AddressableManager* manager = AddressableManager::Instance()) manager->OnAddressableLoading.UnsubscribeAll(this);
}

void MapTransition::LoadMap() {
    // Once per scene, whichever trigger comes first.
    if (mapChecked) return;
    // Also ends the loop in StartWhenIdle when the loading event got here first.
    mapChecked = true;
    MapManager* maps = MapManager::Instance();
    const MapManager::MapEvent* current = maps ? maps->FindMap(mapIndex) : nullptr;
    const PlayerStats* stats = PlayerStats::Instance();
    // A map named Pine at level 4 reports "Map:Pine:4"; a map without an entry leaves the name
    // empty.
    engine::Platform().analytics().Design("Map:" + (current && current->Stat ? current->Stat->Name : std::string()) +
                                          ":" + std::to_string(stats ? stats->Level() : 1));
    if (maps) {
        // Unlock flags are brought up to date before OnOpened can be raised, so its listeners see
        // current ones.
        maps->CheckMaps();
        maps->OpenMap(mapIndex);
    }
    PlayerPrefs::SetString(kSceneNameKey, engine::Engine::Current().activeSceneName());
    PlayerPrefs::Save();
}

void MapTransition::OpenMap(MapManager::MapEvent* map) {
    // Choosing the map the player is already on does nothing.
    if (!map || map->Index() == mapIndex) return;
    if (!map->IsUnlock()) {
        if (FloatingUI* toast = FloatingUI::Instance()) toast->Show(kLockedMessage, 150, 0);
        return;
    }
    // A row whose scene is not in the build would save, fade and then load nothing: refuse it here.
    const std::string target = map->Stat ? map->Stat->SceneName : std::string();
    if (target.empty() || engine::Engine::Current().BuildIndexOf(target) < 0) {
        engine::Log::Error("MapTransition: map {} names scene '{}', which is not in the build; staying here",
                           map->Index(), target);
        return;
    }
    TransitionUI* transition = TransitionUI::Instance();
    // The transition may run the step later, so it carries the index and looks the entry up again
    // instead of holding the pointer.
    const int index = map->Index();
    engine::Ref<MapTransition> self(this);
    auto go = [self, index] {
        MapTransition* t = self.Get();
        MapManager* maps = MapManager::Instance();
        if (t && maps) t->MapProgress(maps->FindMap(index));
    };
    // Without a transition screen the travel starts directly.
    if (transition) transition->NextMap(index, go);
    else go();
}

void MapTransition::MapProgress(MapManager::MapEvent* map) {
    if (!map || !map->Stat) return;
    sceneName = map->Stat->SceneName;
    LoadScene();
}

void MapTransition::LoadScene() {
    // Saved before the load begins, so progress is stored before this scene gives way.
    if (DataManager* dm = DataManager::Instance()) dm->SaveData();
    auto op = engine::Engine::Current().LoadSceneAsync(sceneName);
    if (!op) {
        engine::Log::Error("MapTransition: scene '{}' couldn't be loaded", sceneName);
        return;
    }
    // The operation is kept in the list because WaitForScenes polls it from there.
    scenes.push_back(op);
    StartRoutine(WaitForScenes());
}

engine::Routine MapTransition::WaitForScenes() {
    if (TransitionUI* transition = TransitionUI::Instance())
        if (engine::Slider* bar = transition->DownloadBar()) bar->gameObject()->SetActive(false);
    // Waits for the loads one after another, a frame at a time; empty entries are skipped.
    for (auto& op : scenes)
        while (op && !op->isDone()) co_await engine::NextFrame{};
}

}  // namespace MapSystem
