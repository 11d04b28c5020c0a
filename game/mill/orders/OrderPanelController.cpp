/*
 * Runs one order slot from binding to completion. SetPanelData ties the panel to a record, and a
 * restored or new order goes through SetOrderItem, which fills the view and adds the order to the
 * totals of the screen and the ship. Button clicks pass pieces from the inventory through AddOne
 * to OrderManager; IncreaseLoadedResourceAmount counts a loaded piece, and UpdateProgress redraws
 * and detects completion. The order, its loaded amount and its completed flag live in the record,
 * so the panel must be bound before an order is set.
 */
#include "game/mill/orders/OrderPanelController.h"

#include <cmath>

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/GameConfig.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/mill/orders/OrderBoxController.h"
#include "game/mill/orders/OrderInventoryUIController.h"
#include "game/mill/orders/OrderManager.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/mill/orders/ShipStackController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/mill/orders/WarehouseController.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/items/Resource.h"

TY_REGISTER(OrderPanelController);

using engine::Tween;

namespace {
// Ties three places together: the step action that closes the overlay, the event completed by
// adding a piece, and the check in Show. They must use the same string.
constexpr const char* kPerformOrderAddition = "PerformOrderAddition";
constexpr int kTutorialGift = 5;

// An empty reference is skipped, so callers need no null check of their own.
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& s) {
    if (engine::Text* t = text.Get()) t->SetText(s);
}
bool Interactable(const engine::Ref<engine::Button>& b) { return b && b->interactable; }
}  // namespace

// The static empty optional gives the returned reference something lasting to bind to while no
// record is held.
const std::optional<OrderItem>& OrderPanelController::Order() const {
    static const std::optional<OrderItem> none;
    return _data ? _data->OrderItem() : none;
}

// Slot 2 of panel id "orders" on map 0 gives "orders_2_0", so the same slot has a separate record
// on each map. Changing the format would make the lookup miss records kept under the old ids.
std::string OrderPanelController::RecordId(const std::string& panelId, int slotId, int mapIndex) {
    return panelId + "_" + std::to_string(slotId) + "_" + std::to_string(mapIndex);
}

// Works in integers: 6 gives 3; 5 is 2.5 and gives 2, as 2 is even; 7 is 3.5 and gives 4, as 3 is
// odd.
int OrderPanelController::BoostGearBonus(int gearReward) {
    const int half = gearReward / 2;
    // x.5 goes to the even neighbour.
    return gearReward % 2 != 0 && half % 2 != 0 ? half + 1 : half;
}

void OrderPanelController::Awake() {
    if (engine::Button* b = _addButton.Get()) b->onClick.Subscribe(this, [this] { HandleAddButtonClick(); });
    if (engine::Button* b = _addPackButton.Get()) b->onClick.Subscribe(this, [this] { HandleAddPackButtonClick(); });
    if (engine::Button* b = _boostButton.Get()) b->onClick.Subscribe(this, [this] { HandleBoostButtonClick(); });
    // The callbacks on the managers capture a raw pointer to this panel, so OnDestroy has to
    // remove them.
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, [this](AdType type, const Monetization::AdValues& v) { HandleRewarded(type, v); });
    if (TutorialManager* tutorial = TutorialManager::Instance())
        tutorial->OnStepCompleted.Subscribe(this, [this](TutorialManager::TutorialStep& step) {
            if (step.Action == kPerformOrderAddition) SetTutorialPanel(false);
        });
    if (auto* inventory = InventorySystem::InventoryManager::Instance())
        inventory->OnUpdated.Subscribe(this, [this](Resource* r) { HandleInventoryUpdated(r); });
    // Remembers where the add buttons belong before the tutorial overlay can borrow one;
    // SetTutorialPanel(false) moves them back under this transform.
    if (engine::GameObject* view = _progressView.Get()) _defaultButtonParent = view->transform();
}

void OrderPanelController::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->OnStepCompleted.UnsubscribeAll(this);
    if (auto* inventory = InventorySystem::InventoryManager::Instance()) inventory->OnUpdated.UnsubscribeAll(this);
}

void OrderPanelController::SetPanelData(const OrderPanelData& panelData, const std::string& id) {
    // Makes icon callbacks started under the previous binding fail their check in UpdateProgress.
    ++_binding;
    _panelData = panelData;
    const std::string recordId = RecordId(id, panelData.id, ForestManager::MapIndex());
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<OrderPanelController_Data>(recordId);
    if (!_data) _data = std::make_shared<OrderPanelController_Data>(recordId);
    // A pooled panel comes back as a fresh one.
    Tween::Kill(transform());
    // The completion pop ends at scale 0 with the object switched off, so both have to be undone
    // once its tween is killed.
    transform()->SetLocalScale(engine::Vector3(1));
    gameObject()->SetActive(true);
    SetTutorialPanel(false);
    if (OrderUIController* screen = OrderUIController::Instance()) _orderBox = screen->InstantiateOrderBox();
    const bool restored = _data->OrderItem().has_value();
    if (restored)
        SetOrderItem(*_data->OrderItem(), true);
    else
        _data->SetState(OrderPanelState::ProgressView);
    SetStateView();
    // Matters only for a restored order, as UpdateProgress returns at once without one. It runs
    // last because it may hide the panel, and SetStateView would show it again.
    UpdateProgress(restored);
}

void OrderPanelController::SetRewardText(const std::string& text) { SetText(_progressViewRewardText, text); }

// Run this once per order and binding: it adds to the reward, time and ship totals each time, so a
// second call would count the order twice. It leaves the loaded amount alone, so an old order must
// go through ClearOrder before a new one is set.
void OrderPanelController::SetOrderItem(const OrderItem& order, bool loadedOrder) {
    if (!_data) return;
    _data->SetOrderItem(order);
    if (!loadedOrder) _data->SetAdWatched(false);

    const GameConfig& config = RecordConfig();
    SetText(_progressViewResourceNameText, order.resourceName);
    if (engine::Image* i = _progressViewRenderImage.Get())
        i->sprite.path = config.GetResourceStats(order.resourceType, ResourceTier::COMMON).Render;
    SetText(_progressViewResourceAmountText, std::to_string(LoadedResourceAmount()) + "/" + std::to_string(order.amount));
    SetRewardText("$" + Extensions::FormatNumber(order.reward));
    const auto country = config.GetCountryData(order.countryId);
    // An unknown destination does not reject the order: its picture and name stay empty and it
    // adds a time of 0.
    if (!country)
        engine::Log::Warning("OrderPanelController '{}': no destination with id {}; no delivery time added", _data->Id,
                             order.countryId);
    if (engine::Image* i = _progressViewDeliveryDetailRenderImage.Get())
        i->sprite.path = country ? country->destinationRender : std::string();
    SetText(_progressViewDeliveryDetailText, country ? country->destinationName : std::string());
    SetText(_progressViewDeliveryTimeText, OrderManager::FormatDeliveryTime(country ? country->deliveryTime : 0.0f));
    // Starting values for a new order; for a restored one SetPanelData calls UpdateProgress
    // afterwards, which puts in the real share.
    SetText(_progressPercentText, "%0");
    if (engine::Slider* s = _progressSlider.Get()) s->SetValueWithoutNotify(0);
    if (OrderBoxController* box = _orderBox.Get()) box->SetOrderBoxState(OrderBoxState::InProgress);
    if (engine::Button* b = _boostButton.Get()) b->gameObject()->SetActive(!_data->AdWatched());

    _data->SetState(OrderPanelState::ProgressView);
    SetStateView();
    if (ShipStackController* cargo = ShipStackController::Instance())
        cargo->ShowSlotIndicator(order.resourceType, _panelData.id, LoadedResourceAmount(), order.amount, IsCompleted());
    if (OrderUIController* screen = OrderUIController::Instance()) {
        screen->UpdateTotalReward(order.reward, order.gearReward);
        // A boosted order's saved reward is already doubled; its gear bonus is counted again.
        if (loadedOrder && _data->AdWatched()) screen->UpdateTotalReward(0, BoostGearBonus(order.gearReward));
        screen->UpdateTotalDeliveryTime(country ? country->deliveryTime : 0.0f);
    }
    if (ShipViewController* view = ShipViewController::Instance()) {
        view->_orderCount += 1;
        view->SetOrderText();
        view->_orderResourceCount += order.amount;
        view->SetShipButtonProgress();
    }
    if (OrderUIController* screen = OrderUIController::Instance()) screen->OnOrderDataAvailable.Raise(this);
    // Has to follow SetStateView, which sets _isUnlocked; without it the button refresh would
    // return early.
    HandleInventoryUpdated();
}

// Turns the saved state into visible views and _isUnlocked. The first two states lock the slot,
// which makes HasActiveOrder false and so stops adding and boosting. The completed view is shown
// together with the progress view, not in place of it.
void OrderPanelController::SetStateView() {
    if (!_data) return;
    switch (_data->State()) {
        case OrderPanelState::DayView:
        case OrderPanelState::UnockView:
            _isUnlocked = false;
            SetActive(_progressView, false);
            SetActive(_completedView, false);
            break;
        case OrderPanelState::ProgressView:
            _isUnlocked = true;
            transform()->SetLocalScale(engine::Vector3(1));
            gameObject()->SetActive(true);
            SetActive(_progressView, true);
            SetActive(_completedView, false);
            break;
        case OrderPanelState::CompletedView:
            _isUnlocked = true;
            SetActive(_progressView, true);
            SetActive(_completedView, true);
            break;
    }
}

// Works out completion from the loaded amount and then takes one of two ways: a restored order is
// hidden and counted on the spot, while one completed in play is counted after its icons have
// landed.
void OrderPanelController::UpdateProgress(bool restored) {
    if (!HasOrder()) return;
    const int amount = OrderItemAmount();
    const int loaded = LoadedResourceAmount();
    // An order for 0 pieces counts as full instead of dividing by zero. With 3 of 7 loaded the
    // ratio is about 0.4286, shown as %43; the order is complete only from 1.0 on.
    const double ratio = amount > 0 ? static_cast<double>(loaded) / amount : 1.0;
    SetText(_progressViewResourceAmountText, std::to_string(loaded) + "/" + std::to_string(amount));
    _data->SetIsCompleted(ratio >= 1.0);
    if (engine::Slider* s = _progressSlider.Get()) s->SetValueWithoutNotify(static_cast<float>(ratio));
    SetText(_progressPercentText, "%" + std::to_string(static_cast<long long>(std::round(ratio * 100))));
    if (!_data->IsCompleted()) return;
    if (restored) {
        // Restored complete: hidden and counted at once, without a celebration.
        gameObject()->SetActive(false);
        if (OrderBoxController* box = _orderBox.Get()) box->SetOrderBoxState(OrderBoxState::Complete);
        if (ShipViewController* view = ShipViewController::Instance()) {
            view->_completedOrders += 1;
            view->SetOrderText();
            // Adds the whole amount at once, because restored pieces did not pass through
            // IncreaseLoadedResourceAmount, which counts them one by one in play.
            view->_addedOrderResourceCount += amount;
            view->SetShipButtonProgress();
        }
        if (OrderUIController* screen = OrderUIController::Instance()) screen->IncreaseCompletedOrderCounter();
        return;
    }
    _data->SetState(OrderPanelState::CompletedView);
    SetStateView();
    OrderUIController* screen = OrderUIController::Instance();
    OrderBoxController* box = _orderBox.Get();
    // With no screen or box there is nothing to animate, so the order is counted now; otherwise
    // the ship's completed count would never include it.
    if (!screen || !box) {
        CountCompleted();
        return;
    }
    // The icons may land after the panels were rebuilt: only this binding counts them.
    engine::Ref<OrderPanelController> self(this);
    const int binding = _binding;
    // The Ref covers a panel that is gone, the number one that was reused: icons sent at binding 3
    // find 4 after the next SetPanelData and do nothing.
    auto still = [self, binding]() -> OrderPanelController* {
        OrderPanelController* p = self.Get();
        return p && p->_binding == binding ? p : nullptr;
    };
    screen->GenerateCompletedOrderItem(
        GetOrderItemType(), transform(), box->transform(),
        [still] {
            if (OrderPanelController* p = still()) p->HandleIconArrived();
        },
        [still] {
            if (OrderPanelController* p = still()) p->CountCompleted();
        });
}

// Swells the panel to 1.1 and shrinks it to 0 in a quarter of a second, then switches it off. A
// repeated call restarts the pop. Completion is checked again at the end, so a panel given a new
// order meanwhile is not hidden.
void OrderPanelController::HandleIconArrived() {
    engine::Transform* t = transform();
    Tween::Kill(t);
    engine::Ref<OrderPanelController> self(this);
    Tween::Sequence()
        .Append(Tween::Scale(t, 1.1f, 0.1f).SetEase(engine::Ease::InOutSine))
        .Append(Tween::Scale(t, 0.0f, 0.15f).SetEase(engine::Ease::InOutSine))
        .SetTarget(t)
        .OnComplete([self] {
            if (OrderPanelController* p = self.Get(); p && p->IsCompleted()) p->gameObject()->SetActive(false);
        });
}

// Leaves _addedOrderResourceCount alone, since each piece was already added to it on loading. It
// has no guard against repeats, so it must run once per completed order.
void OrderPanelController::CountCompleted() {
    if (OrderBoxController* box = _orderBox.Get()) box->SetOrderBoxState(OrderBoxState::Complete);
    if (ShipViewController* view = ShipViewController::Instance()) {
        view->_completedOrders += 1;
        view->SetOrderText();
    }
    if (OrderUIController* screen = OrderUIController::Instance()) screen->IncreaseCompletedOrderCounter();
}

// The amount is raised before the completed check, so the last piece of 10 still counts for the
// ship and makes UpdateProgress finish the order. A further piece would raise the amount to 11 but
// could not start a second celebration.
void OrderPanelController::IncreaseLoadedResourceAmount() {
    if (!_data) return;
    _data->SetLoadedResourceAmount(_data->LoadedResourceAmount() + 1);
    if (IsCompleted()) return;
    if (ShipViewController* view = ShipViewController::Instance()) {
        view->_addedOrderResourceCount += 1;
        view->SetShipButtonProgress();
    }
    UpdateProgress(false);
}

// Empties the record before raising the event, so listeners already see a panel without an order,
// whose type reads as LOG. The watched flag stays until SetOrderItem resets it for a new order.
void OrderPanelController::ClearOrder() {
    if (!_data) return;
    _data->SetOrderItem(std::nullopt);
    _data->SetLoadedResourceAmount(0);
    _data->SetIsCompleted(false);
    if (OrderUIController* screen = OrderUIController::Instance()) screen->OnOrderCleared.Raise(this);
}

// The reference is dropped because a box returned to the pool may be handed to another panel.
void OrderPanelController::DespawnOrderBox() {
    if (OrderBoxController* box = _orderBox.Get()) engine::Pool::Despawn(box->gameObject());
    _orderBox.Reset();
}

// The order check matters: without an order the type falls back to LOG, and the stock of logs
// would be reported.
int OrderPanelController::AvailableStock() const {
    auto* inventory = InventorySystem::InventoryManager::Instance();
    return inventory && HasOrder() ? inventory->GetOrderableCount(GetOrderItemType()) : 0;
}

// Both limits must hold: a stock of 12 with 9 still needed stays on single pieces.
// HandleInventoryUpdated repeats this rule on its own values, so change both together.
bool OrderPanelController::PackMode() const {
    return AvailableStock() >= kPackSize && GetNeededResourceAmount() >= kPackSize;
}

// Shows one of the two add buttons, never both. The single one stays visible but disabled when
// stock or need is 0. The changed piece is ignored, as the stock is counted anew on every call.
void OrderPanelController::HandleInventoryUpdated(Resource*) {
    if (!HasActiveOrder()) return;
    const int stock = AvailableStock();
    const int need = GetNeededResourceAmount();
    const bool pack = stock >= kPackSize && need >= kPackSize;
    if (engine::Button* b = _addPackButton.Get()) {
        b->gameObject()->SetActive(pack);
        b->interactable = pack;
    }
    if (engine::Button* b = _addButton.Get()) {
        b->gameObject()->SetActive(!pack);
        b->interactable = stock > 0 && need > 0;
    }
    // The overlay's hands follow the buttons they point at.
    if (tutorialPanel && tutorialPanel->activeSelf()) {
        SetActive(addPackHand, pack && Interactable(_addPackButton));
        SetActive(addHand, !pack && Interactable(_addButton));
    }
}

// Checks need, stock and room on the ship before touching the piece, so a refusal leaves it in the
// inventory. The checks run for every piece, which lets a pack stop partway.
bool OrderPanelController::AddOne() {
    if (!HasActiveOrder() || GetNeededResourceAmount() <= 0) return false;
    auto* inventory = InventorySystem::InventoryManager::Instance();
    OrderManager* orders = OrderManager::Instance();
    Resource* piece = inventory ? inventory->GetOrderableResource(GetOrderItemType()) : nullptr;
    if (!piece || !orders) return false;
    // The holder lets a piece go for good: only when the ship has a place for it.
    ShipStackController* cargo = ShipStackController::Instance();
    StackController* stack = cargo ? cargo->GetStackController(piece->Type()) : nullptr;
    if (!stack || !stack->GetPoint(piece->Size(), false)) {
        engine::Log::Warning("OrderPanelController '{}': no free place on the ship for a {}", _data->Id,
                             engine::EnumName(piece->Type()));
        return false;
    }
    // Comes before LoadResource, which expects a piece already taken for the order.
    piece->AddToOrder();
    return orders->LoadResource(this, piece);
}

// Runs once per click, not per piece, so a pack plays one sound. The button refresh comes last,
// because the added pieces may have ended pack mode.
void OrderPanelController::AfterAdding() {
    if (OrderInventoryUIController* row = OrderInventoryUIController::Instance())
        row->AddResourceToOrder(GetOrderItemType());
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("OrderResourceAddition")) item->Play();
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent(kPerformOrderAddition);
    HandleInventoryUpdated();
}

void OrderPanelController::HandleAddButtonClick() {
    if (!AddOne()) return;
    AfterAdding();
}

// Stops at the first piece that cannot be loaded. If 4 of 10 go in, those 4 stay loaded and still
// get their one AfterAdding; with none, nothing follows.
void OrderPanelController::HandleAddPackButtonClick() {
    int added = 0;
    while (added < kPackSize && AddOne()) ++added;
    if (added > 0) AfterAdding();
}

// Sends the slot id along with the ad, since HandleRewarded uses the first value to find the panel
// the reward belongs to.
void OrderPanelController::HandleBoostButtonClick() {
    if (!HasActiveOrder() || _data->AdWatched()) return;
    if (auto* ads = Monetization::AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::ORDER_BOOST_AD, {std::any(_panelData.id)});
}

// Each subscribed panel hears the event for whichever slot it was meant, so a missing or different
// slot id ends the call here.
void OrderPanelController::HandleRewarded(AdType adType, const Monetization::AdValues& values) {
    if (adType != AdType::ORDER_BOOST_AD || !HasOrder()) return;
    const std::optional<double> slot = Monetization::AdNumber(values, 0);
    if (!slot || static_cast<int>(*slot) != _panelData.id) return;
    // Once per order; and a voyage under way has its totals saved already.
    if (_data->AdWatched()) return;
    if (ShipyardManager* yard = ShipyardManager::Instance(); yard && !yard->ShipInHarbour()) return;
    OrderItem order = *_data->OrderItem();
    const int before = order.reward;
    order.reward *= 2;
    _data->SetOrderItem(order);
    _data->SetAdWatched(true);
    SetRewardText(Extensions::FormatNumber(order.reward));
    // Adds only the increase. An order of 100 money and 10 gears becomes 200 in the record, and
    // 100 and 5 go to the totals, making 200 and 15. The saved gear reward stays 10, which is why
    // SetOrderItem adds the bonus again on restoring.
    if (OrderUIController* screen = OrderUIController::Instance())
        screen->UpdateTotalReward(before, BoostGearBonus(order.gearReward));
    if (engine::Button* b = _boostButton.Get()) b->gameObject()->SetActive(false);
}

// Animates the container and not the panel's own transform, which the completion pop uses, so the
// two tweens do not fight over one scale.
void OrderPanelController::Show() {
    if (engine::Transform* c = _container.Get()) {
        Tween::Kill(c);
        c->SetLocalScale(engine::Vector3(0));
        Tween::Scale(c, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    }
    const TutorialManager* tutorial = TutorialManager::Instance();
    SetTutorialPanel(tutorial && tutorial->EventIsActive(kPerformOrderAddition));
    // In pack mode the single button is hidden but keeps its interactable flag, so this test
    // covers both modes: there is stock and something is still needed.
    if (Interactable(_addButton) && HasOrder() && !_data->AdWatched())
        Monetization::RewardedAdSuggested(AdType::ORDER_BOOST_AD);
}

// Opening lends the usable add button to the overlay and points a hand at it; closing gives the
// buttons back and hides both hands. Without an active order neither happens.
void OrderPanelController::SetTutorialPanel(bool value) {
    if (!HasActiveOrder()) return;
    engine::GameObject* overlay = tutorialPanel.Get();
    if (overlay) overlay->SetActive(value);
    if (!value) {
        if (engine::Transform* home = _defaultButtonParent.Get())
            for (engine::Button* b : {_addButton.Get(), _addPackButton.Get()})
                if (b && b->transform()->parent() != home) engine::ui::SetParent(b->transform(), home, true);
        SetActive(addHand, false);
        SetActive(addPackHand, false);
        return;
    }
    // Every opening asks for this gift again, so calling with true is not a plain refresh.
    if (WarehouseController* warehouse = WarehouseController::Instance())
        warehouse->AddResource(GetOrderItemType(), kTutorialGift, false);
    HandleInventoryUpdated();
    // Chosen after the refresh, because the gift can change the mode: with 11 in stock and 10
    // needed the pack button is the visible one, with 8 in stock the single one.
    engine::Button* pack = _addPackButton.Get();
    const bool usePack = pack && pack->gameObject()->activeInHierarchy();
    engine::Button* active = usePack ? pack : _addButton.Get();
    if (active && overlay) {
        engine::ui::SetParent(active->transform(), overlay->transform(), true);
        active->transform()->SetLocalScale(engine::Vector3(1));
    }
    // A disabled button gets no hand; HandleInventoryUpdated shows it later if the button becomes
    // usable while the overlay is open.
    SetActive(usePack ? addPackHand : addHand, active && active->interactable);
}
