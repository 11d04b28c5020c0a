/*
 * Splits the work between a cell, which draws one type's count and flash, and the singleton row,
 * which creates the cells and passes on additions. Code that loads an order calls
 * AddResourceToOrder on the row; the cells hear it through OnResourceAdded and compare the type
 * with their own.
 */
#pragma once
// The orders screen's row of wood counts, one cell per type; a cell flashes when pieces of its
// type go into an order.
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/world/items/ResourceStats.h"

class Resource;

class OrderInventoryCellController : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/UI/NewOrderSystem/OrderInventoryResourceCell";

    engine::Ref<engine::Image> _resourceRenderImage;
    engine::Ref<engine::Text> _resourceNameText;
    engine::Ref<engine::Text> _resourceAmountText;
    engine::Ref<engine::ParticleSystem> _particles;
    // Faded to 1 and back to 0 when a piece is added.
    engine::Ref<engine::CanvasGroup> _flashImage;

    static void Describe(engine::TypeBuilder<OrderInventoryCellController>& t) {
        t.Field("_resourceRenderImage", &OrderInventoryCellController::_resourceRenderImage)
            .Field("_resourceNameText", &OrderInventoryCellController::_resourceNameText)
            .Field("_resourceAmountText", &OrderInventoryCellController::_resourceAmountText)
            .Field("_particles", &OrderInventoryCellController::_particles)
            .Field("_flashImage", &OrderInventoryCellController::_flashImage);
    }

    void Awake() override;

    const ResourceStats& Stat() const { return _stat; }
    void SetStat(const ResourceStats& stat);
    // Comes from the stat, so it means nothing until SetStat has run.
    ResourceType Type() const { return _stat.Type; }
    // Reads the count from the inventory itself; call it after SetStat.
    void SetAmount();
    // Does nothing for a type other than the cell's own.
    void HandleResourceAdded(ResourceType type);

private:
    ResourceStats _stat;
};

class OrderInventoryUIController : public Singleton<OrderInventoryUIController> {
public:
    // Raised with the type added; every cell gets it and filters for itself.
    engine::Event<ResourceType> OnResourceAdded;

    engine::Ref<engine::Transform> _cellContainer;

    static void Describe(engine::TypeBuilder<OrderInventoryUIController>& t) {
        t.Field("_cellContainer", &OrderInventoryUIController::_cellContainer);
    }

    void Awake() override;

    // Only announces the addition: it changes neither the inventory nor the order.
    void AddResourceToOrder(ResourceType type) { OnResourceAdded.Raise(type); }
    const std::vector<engine::Ref<OrderInventoryCellController>>& Cells() const { return _inventoryCells; }

private:
    // Filled in Awake, in the order log, debarked log, cant, plank.
    std::vector<engine::Ref<OrderInventoryCellController>> _inventoryCells;
};
