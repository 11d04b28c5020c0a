#pragma once
// The kinds and qualities of wood, and the configuration row that prices one of each.
#include <string>

#include "engine/core/FieldCodecs.h"

// The stages of the mill chain.
enum class ResourceType { LOG = 0, DEBARKED_LOG = 1, CANT = 2, PLANK = 3 };
enum class ResourceTier { COMMON = 0, RARE = 1 };

TY_ENUM(ResourceType, {ResourceType::LOG, "LOG"}, {ResourceType::DEBARKED_LOG, "DEBARKED_LOG"},
        {ResourceType::CANT, "CANT"}, {ResourceType::PLANK, "PLANK"});
TY_ENUM(ResourceTier, {ResourceTier::COMMON, "COMMON"}, {ResourceTier::RARE, "RARE"});

// One type and tier: its name, the money tokens one piece sells for, and its icon.
// A value row: readers get a copy.
struct ResourceStats {
    std::string Name;
    int MoneyAmount = 0;
    std::string Render;  // sprite path
    ResourceType Type = ResourceType::LOG;
    ResourceTier Tier = ResourceTier::COMMON;

    static void Describe(engine::TypeBuilder<ResourceStats>& t) {
        t.Field("Name", &ResourceStats::Name)
            .Field("MoneyAmount", &ResourceStats::MoneyAmount)
            .Field("Render", &ResourceStats::Render)
            .Field("Type", &ResourceStats::Type)
            .Field("Tier", &ResourceStats::Tier);
    }
};
