#pragma once
// The register of loose wood: every usable piece of the map, counted by type.
// The HUD shows one counter per type.
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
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
    // The first listed piece of that type, in registration order; null when there is none.
    Resource* GetResource(ResourceType type) const;
    // The same for the pieces an order may take (Resource::CanJoinOrder).
    int GetOrderableCount(ResourceType type) const;
    Resource* GetOrderableResource(ResourceType type) const;
    bool isClear() const { return isCleared_; }
    const std::vector<engine::Ref<Resource>>& resources() const { return resources_; }

private:
    int* CountOf(ResourceType type);
    void Prune();

    std::vector<engine::Ref<Resource>> resources_;
    bool isCleared_ = false;
};

namespace UI {

// One HUD counter: hidden until its type is first registered or removed, hidden again at 0.
class InventoryResourcePanel : public engine::Component {
public:
    ResourceType resourceType = ResourceType::LOG;
    engine::Ref<engine::Text> amountText;
    bool isShow = false;

    static void Describe(engine::TypeBuilder<InventoryResourcePanel>& t) {
        t.Field("resourceType", &InventoryResourcePanel::resourceType);
        t.Field("amountText", &InventoryResourcePanel::amountText);
    }

    void Awake() override;
    void HandleUpdate(Resource* piece);
    void SetContent(int amount);
    void ShowView();
    void HideView();
};

// The canvas of the counters, switched on at the first change of vehicle.
class InventoryUI : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InventoryUI>&) {}
    void Awake() override;

private:
    engine::Ref<engine::Canvas> canvas;
};

}  // namespace UI
}  // namespace InventorySystem
