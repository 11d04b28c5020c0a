#pragma once
// Which map this scene is, the start-of-map bookkeeping (unlock check, first entry, the scene
// the next launch opens) and the travel to another map, which saves before it loads.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/foundation/Singleton.h"
#include "game/progression/maps/MapManager.h"

namespace MapSystem {

class MapTransition : public Singleton<MapTransition> {
public:
    static constexpr const char* kSceneNameKey = "SceneName";
    static constexpr const char* kLockedMessage = "You have to unlock the map first";

    int mapIndex = 1;
    std::vector<std::shared_ptr<engine::AsyncOperation>> scenes;
    bool mapChecked = false;
    std::string sceneName;

    static void Describe(engine::TypeBuilder<MapTransition>& t) {
        t.Field("mapIndex", &MapTransition::mapIndex);
        t.Method("LoadMap", &MapTransition::LoadMap);
    }

    int MapIndex() const { return mapIndex; }
    // This scene's map, or 1 in a scene without a transition (tests, tools).
    static int Current();

    void Awake() override;

    void LoadMap();
    void OpenMap(MapManager::MapEvent* map);
    void MapProgress(MapManager::MapEvent* map);
    void LoadScene();
    void MapLoadingEvent(bool loading);

private:
    engine::Routine WaitForScenes();
    engine::Routine StartWhenIdle();
};

}  // namespace MapSystem
