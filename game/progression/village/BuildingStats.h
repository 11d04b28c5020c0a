#pragma once
// A house of some map's village, built from planks on the map's construction site.
#include <string>

#include "engine/core/FieldCodecs.h"

struct BuildingStats {
    std::string Id;  // names the site template, its save record, the village house and analytics
    std::string Name;
    int ResourceAmount = 0;  // planks needed
    int Price = 0;
    int RentPrice = 0;  // rent per income period at village level 0
    int Gear = 0;       // gears paid when finished
    int RequiredLevel = 0;
    int MapIndex = 0;    // 1-based
    std::string Render;  // sprite paths
    std::string SquareRender;
    std::string ColoredRender;  // the fully upgraded village house
    bool IsSpecial = false;     // the village's special building
    int RequiredTaskIndex = 0;  // level-task index from which it can be chosen

    static void Describe(engine::TypeBuilder<BuildingStats>& t) {
        t.Field("Id", &BuildingStats::Id)
            .Field("Name", &BuildingStats::Name)
            .Field("ResourceAmount", &BuildingStats::ResourceAmount)
            .Field("Price", &BuildingStats::Price)
            .Field("RentPrice", &BuildingStats::RentPrice)
            .Field("Gear", &BuildingStats::Gear)
            .Field("RequiredLevel", &BuildingStats::RequiredLevel)
            .Field("MapIndex", &BuildingStats::MapIndex)
            .Field("Render", &BuildingStats::Render)
            .Field("SquareRender", &BuildingStats::SquareRender)
            .Field("ColoredRender", &BuildingStats::ColoredRender)
            .Field("IsSpecial", &BuildingStats::IsSpecial)
            .Field("RequiredTaskIndex", &BuildingStats::RequiredTaskIndex);
    }
};
