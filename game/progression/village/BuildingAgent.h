#pragma once
// What a construction site asks of a vehicle that brings planks on its own (the resaw
// forklift): the site finds it on the collider tagged "Agent" that enters its trigger.
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "game/world/items/Resource.h"

namespace BuildingSystem {

class BuildingAgent {
public:
    virtual ~BuildingAgent() = default;

    // Carries at least one piece to hand over.
    virtual bool HasResources() const = 0;
    // Hands one piece to `point`; false when there is none. `onLanding` runs when it lands.
    virtual bool DropResource(engine::Transform* point, Resource::Callback onLanding) = 0;
    // Drives back along the route (its first point is at the resaw end, its last at the site).
    virtual void Return(const std::vector<engine::Ref<engine::Transform>>& path) = 0;
};

}  // namespace BuildingSystem
