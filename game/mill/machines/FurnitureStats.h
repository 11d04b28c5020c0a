/*
 * Groups a making time, a finished type and four wood amounts for one order, and registers each
 * under its own name with the engine's type builder.
 */
#pragma once
// What the carpenter needs for one piece of furniture.
#include "game/world/items/ResourceStats.h"

namespace CarpenterSystem {

struct FurnitureStats {
    int timeToFinish = 0;  // seconds
    ResourceType furnitureType = ResourceType::LOG;
    int requiredLogAmount = 0;
    int requiredStrippedLogAmount = 0;  // debarked logs
    int requiredCuttedLogAmount = 0;    // cants
    int requiredTimberAmount = 0;       // planks

    // The builder learns the fields from this list, so a field added to the struct must be named
    // here too.
    static void Describe(engine::TypeBuilder<FurnitureStats>& t) {
        t.Field("timeToFinish", &FurnitureStats::timeToFinish)
            .Field("furnitureType", &FurnitureStats::furnitureType)
            .Field("requiredLogAmount", &FurnitureStats::requiredLogAmount)
            .Field("requiredStrippedLogAmount", &FurnitureStats::requiredStrippedLogAmount)
            .Field("requiredCuttedLogAmount", &FurnitureStats::requiredCuttedLogAmount)
            .Field("requiredTimberAmount", &FurnitureStats::requiredTimberAmount);
    }
};

}  // namespace CarpenterSystem
