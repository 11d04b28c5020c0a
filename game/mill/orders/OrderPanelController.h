#pragma once
// One order slot of the orders screen: its order, how much of it is loaded and whether it is
// complete, kept in the panel's own record; its view with the add buttons, the boost offer, the
// celebration of a completed order and the tutorial overlay of the first shipment.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ads/AdManager.h"
#include "game/mill/orders/OrderBoxController.h"
#include "game/mill/orders/OrderData.h"
#include "game/mill/orders/OrderItem.h"
#include "game/mill/orders/OrderPanelController_Data.h"

class OrderBoxController;
class Resource;

class OrderPanelController : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/UI/NewOrderSystem/NewOrderPanelController";
    static constexpr int kPackSize = 10;

    engine::Ref<engine::Transform> _container;
    engine::Ref<engine::GameObject> _progressView;
    engine::Ref<engine::GameObject> _completedView;
    engine::Ref<engine::Text> _progressViewResourceNameText;
    engine::Ref<engine::Image> _progressViewRenderImage;
    engine::Ref<engine::Text> _progressViewResourceAmountText;
    engine::Ref<engine::Text> _progressViewRewardText;
    engine::Ref<engine::Image> _progressViewDeliveryDetailRenderImage;
    engine::Ref<engine::Text> _progressViewDeliveryDetailText;
    engine::Ref<engine::Text> _progressViewDeliveryTimeText;
    engine::Ref<engine::Text> _progressPercentText;
    engine::Ref<engine::Slider> _progressSlider;
    engine::Ref<engine::Button> _addButton;
    engine::Ref<engine::Button> _addPackButton;
    // The boost offer; hidden once its video was watched for this order.
    engine::Ref<engine::Button> _boostButton;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::GameObject> addHand;
    engine::Ref<engine::GameObject> addPackHand;

    static void Describe(engine::TypeBuilder<OrderPanelController>& t) {
        t.Field("_container", &OrderPanelController::_container)
            .Field("_progressView", &OrderPanelController::_progressView)
            .Field("_completedView", &OrderPanelController::_completedView)
            .Field("_progressViewResourceNameText", &OrderPanelController::_progressViewResourceNameText)
            .Field("_progressViewRenderImage", &OrderPanelController::_progressViewRenderImage)
            .Field("_progressViewResourceAmountText", &OrderPanelController::_progressViewResourceAmountText)
            .Field("_progressViewRewardText", &OrderPanelController::_progressViewRewardText)
            .Field("_progressViewDeliveryDetailRenderImage",
                   &OrderPanelController::_progressViewDeliveryDetailRenderImage)
            .Field("_progressViewDeliveryDetailText", &OrderPanelController::_progressViewDeliveryDetailText)
            .Field("_progressViewDeliveryTimeText", &OrderPanelController::_progressViewDeliveryTimeText)
            .Field("_progressPercentText", &OrderPanelController::_progressPercentText)
            .Field("_progressSlider", &OrderPanelController::_progressSlider)
            .Field("_addButton", &OrderPanelController::_addButton)
            .Field("_addPackButton", &OrderPanelController::_addPackButton)
            .Field("_boostButton", &OrderPanelController::_boostButton)
            .Field("tutorialPanel", &OrderPanelController::tutorialPanel)
            .Field("addHand", &OrderPanelController::addHand)
            .Field("addPackHand", &OrderPanelController::addPackHand);
        t.Method("HandleAddButtonClick", &OrderPanelController::HandleAddButtonClick);
        t.Method("HandleAddPackButtonClick", &OrderPanelController::HandleAddPackButtonClick);
        t.Method("HandleBoostButtonClick", &OrderPanelController::HandleBoostButtonClick);
    }

    void Awake() override;
    void OnDestroy() override;

    const OrderPanelData& PanelData() const { return _panelData; }
    ::ResourceType ResourceType() const { return GetOrderItemType(); }
    bool IsUnlocked() const { return _isUnlocked; }
    bool HasOrder() const { return _data && _data->OrderItem().has_value(); }
    bool HasActiveOrder() const { return _isUnlocked && HasOrder(); }
    bool IsCompleted() const { return HasOrder() && _data->IsCompleted(); }
    int LoadedResourceAmount() const { return _data ? _data->LoadedResourceAmount() : 0; }
    int OrderItemAmount() const { return HasOrder() ? _data->OrderItem()->amount : 0; }
    ::ResourceType GetOrderItemType() const { return HasOrder() ? _data->OrderItem()->resourceType : ResourceType::LOG; }
    int GetNeededResourceAmount() const { return OrderItemAmount() - LoadedResourceAmount(); }
    const std::optional<OrderItem>& Order() const;
    OrderPanelController_Data* Data() const { return _data.get(); }

    // Binds a new panel to a slot; `id` is the order manager's panel id.
    void SetPanelData(const OrderPanelData& panelData, const std::string& id);
    // `loadedOrder`: restored from the record rather than new.
    void SetOrderItem(const OrderItem& order, bool loadedOrder);
    void IncreaseLoadedResourceAmount();
    void ClearOrder();
    void DespawnOrderBox();
    OrderBoxController* OrderBox() const { return _orderBox.Get(); }

    void Show();
    void SetTutorialPanel(bool value);
    // The add buttons' refresh.
    void HandleInventoryUpdated(Resource* resource = nullptr);
    void HandleAddButtonClick();
    void HandleAddPackButtonClick();
    void HandleBoostButtonClick();
    void HandleRewarded(AdType adType, const Monetization::AdValues& values);

    // Pieces of the order's type an add button can take now: at rest and releasable.
    int AvailableStock() const;
    bool PackMode() const;

    static std::string RecordId(const std::string& panelId, int slotId, int mapIndex);
    // The gear total's share of a boost: half the order's gears, halves to even.
    static int BoostGearBonus(int gearReward);

private:
    void SetStateView();
    void UpdateProgress(bool restored);
    // After the last celebration icon: the box, the HUD ship button and the screen's counter.
    void CountCompleted();
    void HandleIconArrived();
    // Takes one piece of the order's type into the ship; false when none could be taken.
    bool AddOne();
    void AfterAdding();
    void SetRewardText(const std::string& text);

    OrderPanelData _panelData;
    std::shared_ptr<OrderPanelController_Data> _data;
    bool _isUnlocked = false;
    engine::Ref<OrderBoxController> _orderBox;
    engine::Ref<engine::Transform> _defaultButtonParent;
    // Counts the slots this pooled panel was bound to, so late callbacks of an old one are dropped.
    int _binding = 0;
};
