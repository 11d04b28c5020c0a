#pragma once
// A seed the planter can sow: it sets the tier of the replanted forest's wood.
#include "game/world/items/ResourceStats.h"

struct SeedStats {
    ResourceTier Tier = ResourceTier::COMMON;
    bool IsAds = false;  // paid with a rewarded video instead of money
    int Price = 0;       // money

    static void Describe(engine::TypeBuilder<SeedStats>& t) {
        t.Field("Tier", &SeedStats::Tier).Field("IsAds", &SeedStats::IsAds).Field("Price", &SeedStats::Price);
    }
};
