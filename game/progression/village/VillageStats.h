#pragma once
// One map's village, as the rent collection screen names and shows it.
#include <string>

#include "engine/core/FieldCodecs.h"

struct VillageStats {
    int MapIndex = 0;  // 1-based
    std::string VillageName;
    std::string Render;  // sprite path

    static void Describe(engine::TypeBuilder<VillageStats>& t) {
        t.Field("MapIndex", &VillageStats::MapIndex)
            .Field("VillageName", &VillageStats::VillageName)
            .Field("Render", &VillageStats::Render);
    }
};
