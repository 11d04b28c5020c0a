#pragma once
// The register of loose wood: every usable piece of the map, counted by type.
//
// For now the register itself only (counts, list, clear mark, events); its HUD counters and
// the warehouse come with the mill.
#include <vector>

#include "game/foundation/Singleton.h"
#include "game/world/items/ResourceStats.h"

class Resource;

namespace InventorySystem {

class InventoryManager : public Singleton<InventoryManager> {
public:
    engine::Event<Resource*> OnUpdated;
    // The register went from "some count dropped to 0" back to stocked, or a count hit 0.
    engine::Event<> OnChanged;

    int LogCount = 0;
    int DebarkedLogCount = 0;
    int CantCount = 0;
    int PlankCount = 0;

    static void Describe(engine::TypeBuilder<InventoryManager>&) {}

    // Registers a piece once; a piece already listed is ignored.
    void AddResource(Resource* resource);
    // A piece not listed is ignored.
    void RemoveResource(Resource* resource);
    bool Contains(const Resource* resource) const;
    // The count of that type; any other value gives the largest int (callers read it as "no count").
    int GetResourceCount(ResourceType type) const;
    const std::vector<engine::Ref<Resource>>& resources() const { return resources_; }

private:
    int* CountOf(ResourceType type);
    void Prune();

    std::vector<engine::Ref<Resource>> resources_;
    bool isCleared_ = false;
};

}  // namespace InventorySystem
