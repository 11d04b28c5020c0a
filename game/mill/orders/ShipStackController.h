#pragma once
// The ship's cargo: one stack per wood type, each under a floating "loaded/ordered" indicator,
// moved to the deck place of the order slot that asks for its type. Counts are saved per stack
// and rebuilt at start; restored pieces are neither registered nor collectable.
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/mill/orders/ShipSlotContainerController_Data.h"
#include "game/world/items/InteractionPointController.h"
#include "game/world/items/ResourceStats.h"
#include "game/world/items/StackController.h"

// The floating indicator over one cargo stack.
class ShipSlotController : public engine::Component {
public:
    engine::Ref<engine::Transform> _slotIndicator;
    engine::Ref<engine::Text> _slotStatusText;
    engine::Ref<engine::Image> _backgroundImage;
    // The background's look when complete and while loading (drawn as a tint).
    engine::Color _completedSprite{0.3f, 0.75f, 0.35f, 1};
    engine::Color _inpProgressSprite{0.95f, 0.7f, 0.2f, 1};

    static void Describe(engine::TypeBuilder<ShipSlotController>& t) {
        t.Field("_slotIndicator", &ShipSlotController::_slotIndicator)
            .Field("_slotStatusText", &ShipSlotController::_slotStatusText)
            .Field("_backgroundImage", &ShipSlotController::_backgroundImage)
            .Field("_completedSprite", &ShipSlotController::_completedSprite)
            .Field("_inpProgressSprite", &ShipSlotController::_inpProgressSprite);
    }

    void Awake() override;

    void Show();
    void Hide();
    void UpdateSlotIndicator(const StackController& stack, int loaded, int amount, bool completed);
    // The indicator's local height for `loaded` pieces on `stack`.
    static float IndicatorHeight(const StackController& stack, int loaded);
    const std::string& StatusText() const { return statusText_; }
    bool Completed() const { return completed_; }

private:
    std::string statusText_;
    bool completed_ = false;
};

// One cargo stack: the pieces of one wood type on the deck.
class ShipSlotContainerController : public engine::Component {
public:
    std::string id;
    ResourceType _targetType = ResourceType::LOG;
    engine::Ref<StackController> _stack;
    engine::Ref<engine::Transform> _dropPoint;
    engine::Ref<ShipSlotController> _slotController;

    static void Describe(engine::TypeBuilder<ShipSlotContainerController>& t) {
        t.Field("id", &ShipSlotContainerController::id)
            .Field("_targetType", &ShipSlotContainerController::_targetType)
            .Field("_stack", &ShipSlotContainerController::_stack)
            .Field("_dropPoint", &ShipSlotContainerController::_dropPoint)
            .Field("_slotController", &ShipSlotContainerController::_slotController);
    }

    ResourceType TargetType() const { return _targetType; }
    StackController* Stack() const { return _stack.Get(); }
    engine::Transform* DropPoint() const { return _dropPoint.Get(); }
    ShipSlotController* SlotController() const { return _slotController.Get(); }
    ShipSlotContainerController_Data* Data() const { return _data.get(); }

    void Awake() override;
    void Start() override;

    void ClearStacks();
    void ShowSlotIndicator(int loaded, int amount, bool completed);
    void UpdateSlotIndicator(int loaded, int amount, bool completed);

private:
    void RestoreCargo();

    std::shared_ptr<ShipSlotContainerController_Data> _data;
};

class ShipStackController : public Singleton<ShipStackController> {
public:
    std::vector<engine::Ref<ShipSlotContainerController>> _slotContainers;
    std::vector<engine::Ref<engine::Transform>> _slotTransforms;

    static void Describe(engine::TypeBuilder<ShipStackController>& t) {
        t.Field("_slotContainers", &ShipStackController::_slotContainers)
            .Field("_slotTransforms", &ShipStackController::_slotTransforms);
    }

    StackController* GetStackController(ResourceType type) const;
    ShipSlotContainerController* GetSlotContainerController(ResourceType type) const;
    void IncreaseStackResourceCount(ResourceType type);
    void ShowSlotIndicator(ResourceType type, int panelId, int loadedItemAmount, int orderItemAmount, bool isCompleted);
    void UpdateSlotIndicator(ResourceType type, int loadedItemAmount, int orderItemAmount, bool isCompleted);
    void ClearStacks();
};

// An interaction point whose zone serves the ship's transfers; it behaves as its base.
class TransferInteractionPointController : public InteractionPointController {
public:
    static void Describe(engine::TypeBuilder<TransferInteractionPointController>&) {}
    void TriggerEnter(engine::Collider* other) override { InteractionPointController::TriggerEnter(other); }
};
