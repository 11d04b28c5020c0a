#pragma once
// One map of the chain: its scene, unlock level, and the pictures of the transition, map
// picker and office screens. Placeholder rows (IsFake) have no scene.
#include <string>

#include "engine/core/FieldCodecs.h"

namespace MapSystem {

struct MapStats {
    std::string SceneName;
    int RequiredLevel = 0;
    int MapIndex = 0;  // from 1; equals the mapIndex of its scene
    std::string Name;
    std::string BackgroundRender;  // sprite paths
    std::string TitleRender;
    std::string ActiveRender;
    std::string UnlockRender;
    engine::Vector2 Coordinate{0, 0};  // on the map picker's region picture
    bool IsFake = false;
    std::string RealtorRender;
    std::string LoadingText;

    static void Describe(engine::TypeBuilder<MapStats>& t) {
        t.Field("SceneName", &MapStats::SceneName)
            .Field("RequiredLevel", &MapStats::RequiredLevel)
            .Field("MapIndex", &MapStats::MapIndex)
            .Field("Name", &MapStats::Name)
            .Field("BackgroundRender", &MapStats::BackgroundRender)
            .Field("TitleRender", &MapStats::TitleRender)
            .Field("ActiveRender", &MapStats::ActiveRender)
            .Field("UnlockRender", &MapStats::UnlockRender)
            .Field("Coordinate", &MapStats::Coordinate)
            .Field("IsFake", &MapStats::IsFake)
            .Field("RealtorRender", &MapStats::RealtorRender)
            .Field("LoadingText", &MapStats::LoadingText);
    }
};

}  // namespace MapSystem
