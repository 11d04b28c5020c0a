/*
 * Runs the orders screen: it builds a panel for each unlocked order row, totals their rewards and
 * delivery time, sends the ship and switches views as the ship leaves and returns. The shipyard's
 * departed and arrived events drive that switch; departure saves the totals and arrival opens the
 * way to the reward stage, which pays them. Awake restores the saved totals, and Start waits for
 * the delivery before SetUpShipView brings the screen in line with the ship's state. The saved
 * record is loaded on first use, so it can be asked for before Awake.
 */
#include "game/mill/orders/OrderUIController.h"

#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"
#include "game/ads/AdManager.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/ItemUI.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/mill/orders/DeliveryReady.h"
#include "game/mill/orders/OrderBoxController.h"
#include "game/mill/orders/OrderManager.h"
#include "game/mill/orders/OrderPanelController.h"
#include "game/mill/orders/OrderRewardStageController.h"
#include "game/mill/orders/ShipMovementController.h"
#include "game/mill/orders/ShipPopupController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/mill/orders/WarehouseController.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(OrderUIController);

using engine::Tween;
using RewardSystem::RewardType;

namespace {
constexpr int kMinBonusPieces = 20;
constexpr int kMaxBonusPieces = 49;

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}
// Null when there is no player or the player has no vehicle.
engine::Transform* PawnTransform() {
    PlayerController* player = PlayerController::Instance();
    VehiclePawn* pawn = player ? player->Pawn() : nullptr;
    return pawn ? pawn->transform() : nullptr;
}
void MovePlayer(bool value) {
    if (PlayerController* player = PlayerController::Instance()) player->Move(value);
}
}  // namespace

void OrderUIController::Describe(engine::TypeBuilder<OrderUIController>& t) {
    t.Field("_orderContainer", &OrderUIController::_orderContainer)
        .Field("_screen", &OrderUIController::_screen)
        .Field("_orderScrollView", &OrderUIController::_orderScrollView)
        .Field("_completedView", &OrderUIController::_completedView)
        .Field("_timerView", &OrderUIController::_timerView)
        .Field("_adView", &OrderUIController::_adView)
        .Field("_bottomTopView", &OrderUIController::_bottomTopView)
        .Field("_bottomBottomView", &OrderUIController::_bottomBottomView)
        .Field("_shipButton", &OrderUIController::_shipButton)
        .Field("_totalMoneyRewardText", &OrderUIController::_totalMoneyRewardText)
        .Field("_totalGearRewardText", &OrderUIController::_totalGearRewardText)
        .Field("_gearRewardView", &OrderUIController::_gearRewardView)
        .Field("_gearPlusView", &OrderUIController::_gearPlusView)
        .Field("_totalDeliveryTimeText", &OrderUIController::_totalDeliveryTimeText)
        .Field("_completedOrderParent", &OrderUIController::_completedOrderParent)
        .Field("_completedOrderTarget", &OrderUIController::_completedOrderTarget)
        .Field("_backButton", &OrderUIController::_backButton)
        .Field("_orderBoxContainer", &OrderUIController::_orderBoxContainer)
        .Field("_orderRewardController", &OrderUIController::_orderRewardController)
        .Field("_orderRewardView", &OrderUIController::_orderRewardView)
        .Field("_bonusRewardTypePool", &OrderUIController::_bonusRewardTypePool)
        .Field("_bonusRewardAmount", &OrderUIController::_bonusRewardAmount)
        .Field("tutorialPanel", &OrderUIController::tutorialPanel)
        .Field("hand", &OrderUIController::hand)
        .Field("_tutorialText", &OrderUIController::_tutorialText)
        .Field("_shipButtonTutorialParent", &OrderUIController::_shipButtonTutorialParent)
        .Field("_shipButtonAnimation", &OrderUIController::_shipButtonAnimation)
        .Field("_shipButtonGlimmer", &OrderUIController::_shipButtonGlimmer);
    t.Method("Show", &OrderUIController::Show);
    t.Method("Hide", &OrderUIController::Hide);
}

// Const, yet the first call may create the record; after it _data is not null.
OrderUIController_Data& OrderUIController::Record() const {
    LoadRecord();
    return *_data;
}

void OrderUIController::LoadRecord() const {
    if (_data) return;
    // The map index is read once, at the first load, so each map has its own record: index 2 gives
    // "OrderUIController_2".
    const std::string id = "OrderUIController_" + std::to_string(ForestManager::MapIndex());
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<OrderUIController_Data>(id);
    // Without a data manager the screen works on a record of its own, so the rest of the class can
    // use _data unchecked.
    if (!_data) _data = std::make_shared<OrderUIController_Data>(id);
}

void OrderUIController::Awake() {
    LoadRecord();
    _viewer = GetComponent<UIViewer>();
    if (engine::Button* send = _shipButton.Get()) {
        send->onClick.Subscribe(this, [this] { HandleShipButtonClick(); });
        // Remembered because the tutorial moves the button into its overlay and has to put it
        // back.
        _defaultShipButtonParent = send->transform()->parent();
    }
    if (engine::Button* back = _backButton.Get()) {
        back->onClick.Subscribe(this, [this] { Hide(); });
        _defaultBackButtonParent = back->transform()->parent();
    }
    // A reward saved before a restart counts again as the current total.
    _totalMoneyReward = _data->MoneyReward();
    _totalGearReward = _data->GearReward();
    if (PlayerStats* stats = PlayerStats::Instance())
        stats->OnLevelUpdated.Subscribe(this, [this] { HandleLevelUpdated(); });
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, [this](TutorialManager::TutorialStep& s) { HandleStepStarted(s); });
        tutorial->OnStepCompleted.Subscribe(this,
                                            [this](TutorialManager::TutorialStep& s) { HandleTutorialCompleted(s); });
    }
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskCompleted.Subscribe(this, [this] { HandleLevelTaskCompleted(); });
    // With an AddressableManager the shipyard is subscribed in Start, once the delivery is done;
    // without one there is nothing to wait for. Doing both would run each ship handler twice.
    if (!AddressableManager::Instance()) SubscribeShipyard();
    // Hidden through its canvas group, so the objects under it stay active and can be set up while
    // the screen is closed.
    if (engine::CanvasGroup* screen = _screen.Get()) {
        screen->SetAlpha(0);
        screen->interactable = false;
        screen->blocksRaycasts = false;
    }
    SetActive(tutorialPanel, false);
    SetActive(hand, false);
}

void OrderUIController::Start() {
    // Here rather than on waking: the views wake (and find their canvases) before they hide.
    if (UIViewer* v = _completedView.Get()) v->gameObject()->SetActive(false);
    // An unclaimed reward keeps its view active across a restart.
    SetActive(_orderRewardView, !_data->BonusRewardClaimed());
    // After the order manager's first pass (it starts first), so the panels stand.
    const bool delivered = AddressableManager::Instance() != nullptr;
    // The callback can run later than Start, so nothing before it may depend on the panels or the
    // ship's state.
    orders::WhenDeliveryDone(this, [this, delivered] {
        if (delivered) SubscribeShipyard();
        SetUpShipView();
    });
}

// The subscriptions name this as their owner and capture it bare, so they are removed here. Each
// manager is checked because it may be destroyed first.
void OrderUIController::OnDestroy() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.UnsubscribeAll(this);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.UnsubscribeAll(this);
        tutorial->OnStepCompleted.UnsubscribeAll(this);
    }
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->OnLevelTaskCompleted.UnsubscribeAll(this);
    if (ShipyardManager* yard = ShipyardManager::Instance()) {
        yard->OnShipDeparted.UnsubscribeAll(this);
        yard->OnShipArrived.UnsubscribeAll(this);
    }
    Singleton<OrderUIController>::OnDestroy();
}

// Call once per instance; a second call would subscribe the handlers again.
void OrderUIController::SubscribeShipyard() {
    ShipyardManager* yard = ShipyardManager::Instance();
    if (!yard) return;
    yard->OnShipDeparted.Subscribe(this, [this] { HandleShipDeparted(); });
    yard->OnShipArrived.Subscribe(this, [this] { HandleShipArrived(); });
}

void OrderUIController::SetUpShipView() {
    // Set before the handlers run: while it is false, HandleShipArrived zeroes the completed
    // counter, which would lose the orders restored from the save.
    initialized = true;
    HandleLevelUpdated();
    ShipyardManager* yard = ShipyardManager::Instance();
    // A missing shipyard counts as a ship in harbour, so orders can still be filled.
    if (!yard || yard->ShipInHarbour()) {
        HandleShipArrived();
        // Changed after the handler, which needs the old value to tell a real arrival from a
        // start-up in harbour.
        _shipDeparted = false;
    } else {
        HandleShipDeparted();
        _shipDeparted = true;
    }
    // Raised once more from the record, so listeners end up with the saved amounts whichever
    // branch ran.
    OnOrderRewardSet.Raise(_data->MoneyReward(), _data->GearReward());
}

// Counts the rows the player's level unlocks: rows needing levels 1, 3 and 6 give 2 at level 4.
// Only the target changes here; Init builds the panels.
void OrderUIController::HandleLevelUpdated() {
    const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
    int n = 0;
    if (OrderManager* orders = OrderManager::Instance())
        for (const auto& row : orders->PanelDatas())
            if (row.requiredLevel <= level) ++n;
    _targetOrderPanelNumber = n;
}

void OrderUIController::ReleasePanels() {
    for (const auto& ref : _orderPanels)
        if (OrderPanelController* p = ref.Get()) {
            // The box goes back first, while its panel is still in use and can reach it.
            p->DespawnOrderBox();
            engine::Pool::Despawn(p->gameObject());
        }
    _orderPanels.clear();
}

// Can be called repeatedly: it does nothing while there are enough panels. When a level-up raises
// the target from 2 to 3, the two old panels are released and all three are built anew.
void OrderUIController::Init() {
    if (_targetOrderPanelNumber == 0) HandleLevelUpdated();
    if (static_cast<int>(_orderPanels.size()) >= _targetOrderPanelNumber) return;
    OrderManager* orders = OrderManager::Instance();
    if (!orders) return;
    if (!_orderPanels.empty()) {
        // Every panel adds its order to the totals and counters again as it is rebuilt.
        _totalMoneyReward = 0;
        _totalGearReward = 0;
        ClearDeliveryTime();
        ClearCompletedOrderCounter();
        if (ShipViewController* view = ShipViewController::Instance()) view->ClearOrders();
    }
    ReleasePanels();
    const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
    engine::Transform* parent = _orderContainer ? _orderContainer.Get() : transform();
    for (const OrderPanelData& row : orders->PanelDatas()) {
        // Must be the same test as in HandleLevelUpdated. If it let fewer rows through than were
        // counted, the size check above would never be met and each call would rebuild everything.
        if (row.requiredLevel > level) continue;
        engine::GameObject* go = engine::Pool::Spawn(OrderPanelController::kTemplate, parent->position(),
                                                     engine::math::Identity(), parent);
        OrderPanelController* panel = go ? go->GetComponent<OrderPanelController>() : nullptr;
        if (!panel) {
            engine::Log::Error("OrderUIController: could not spawn the order panel '{}'", OrderPanelController::kTemplate);
            // The panels built so far stay. As they are fewer than the target, the next Init
            // rebuilds them.
            return;
        }
        _orderPanels.emplace_back(panel);
        panel->SetPanelData(row, orders->PanelId());
    }
    SetGearViews();
}

// The box is not tracked here. The caller has to keep it and must handle null.
OrderBoxController* OrderUIController::InstantiateOrderBox() {
    engine::Transform* parent = _orderBoxContainer ? _orderBoxContainer.Get() : transform();
    engine::GameObject* go =
        engine::Pool::Spawn(OrderBoxController::kTemplate, parent->position(), engine::math::Identity(), parent);
    OrderBoxController* box = go ? go->GetComponent<OrderBoxController>() : nullptr;
    if (!box) engine::Log::Error("OrderUIController: could not spawn the order box '{}'", OrderBoxController::kTemplate);
    return box;
}

void OrderUIController::SetSendButtonInteractability(bool on) {
    _sendButtonInteractable = on;
    if (engine::Button* send = _shipButton.Get()) send->interactable = on;
    engine::Transform* glimmer = _shipButtonGlimmer.Get();
    // The glimmer loops without end, so the old tween is killed before a new one starts; otherwise
    // enabling the button twice would leave two tweens moving it.
    if (glimmer) Tween::Kill(glimmer);
    if (!on) {
        if (engine::Animation* a = _shipButtonAnimation.Get()) a->Stop();
        return;
    }
    if (engine::Animation* a = _shipButtonAnimation.Get()) a->Play();
    if (glimmer) {
        // Each pass starts at the left edge and sweeps 700 units to the right in 1.5 s.
        glimmer->rect().anchoredPosition.x = -350;
        Tween::AnchorPosX(glimmer, 350, 1.5f).SetLoops(-1);
    }
}

// The gear amount and its plus sign go together; without gears only money is shown.
void OrderUIController::SetGearViews() {
    const bool gears = _totalGearReward > 0;
    SetActive(_gearRewardView, gears);
    SetActive(_gearPlusView, gears);
}

// Takes an order's share, not a new total: $300 with 120 added shows "$420".
void OrderUIController::UpdateTotalReward(int moneyAmount, int gearAmount) {
    _totalMoneyReward += moneyAmount;
    _totalGearReward += gearAmount;
    if (engine::Text* t = _totalMoneyRewardText.Get()) t->SetText("$" + std::to_string(_totalMoneyReward));
    if (engine::Text* t = _totalGearRewardText.Get()) t->SetText(std::to_string(_totalGearReward));
    SetGearViews();
}

// Adds to the running time, whose base is set by ClearDeliveryTime.
void OrderUIController::UpdateTotalDeliveryTime(float deliveryTime) {
    _totalDeliveryTime += deliveryTime;
    if (engine::Text* t = _totalDeliveryTimeText.Get())
        t->SetText("Delivery Time: " + OrderManager::FormatDeliveryTime(_totalDeliveryTime));
}

// Clears the totals in memory and in the record together, so neither can bring the old reward
// back. The texts change at the next UpdateTotalReward.
void OrderUIController::ClearTotalReward() {
    _totalMoneyReward = 0;
    _totalGearReward = 0;
    _data->SetGearReward(0);
    _data->SetMoneyReward(0);
}

// The base is the ship's movement animation, not 0. With an animation of 10 s, one order of 60 s
// gives 70 s.
void OrderUIController::ClearDeliveryTime() { _totalDeliveryTime = RecordConfig().ShipMovementAnimationDuration; }

void OrderUIController::IncreaseCompletedOrderCounter() {
    ++_completedOrderCounter;
    if (OrderManager* orders = OrderManager::Instance()) orders->SetSendButtonInteractability();
    // While the ship is away the completed view stays as the departure left it.
    if (_shipDeparted) return;
    UIViewer* completed = _completedView.Get();
    if (!completed) return;
    completed->gameObject()->SetActive(ShipSendable());
    // On a closed screen the view is only marked active; ShowViews plays its entrance when the
    // screen opens.
    if (!completed->gameObject()->activeInHierarchy() || !_showing) return;
    completed->ShowView();
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent(kOpenShipUIForOrder);
    SetTutorialPanel(true);
}

// Sends a burst of resource icons from the spawn point to the order box. OnItemArrived is passed
// to each icon's flight, and OnComplete runs after the order sound when the burst is over.
void OrderUIController::GenerateCompletedOrderItem(ResourceType type, engine::Transform* spawnPoint,
                                                   engine::Transform* orderBox, Action OnItemArrived,
                                                   Action OnComplete) {
    // The upper bound is exclusive, so 10 to 14 icons fly.
    const int count = engine::Random::Range(10, 15);
    // The prefab is found by the enum's name, so each ResourceType needs an icon prefab named to
    // match.
    const std::string path = std::string("Prefabs/UI/UI") + std::string(engine::EnumName(type)) + "Icon";
    // Read now, because the spawn point may have moved or gone when the delayed call runs.
    const engine::Vector3 from = spawnPoint ? spawnPoint->position() : transform()->position();
    engine::Ref<engine::Transform> target(orderBox);
    Invoke(
        "CompletedOrderItems",
        [this, count, path, from, target, OnItemArrived, OnComplete] {
            engine::Transform* parent = _completedOrderParent ? _completedOrderParent.Get() : transform();
            // Ends the burst. Either the icon with the last index calls it or the fallback after
            // the loop does, not both: after a failed spawn no flying icon has that index.
            auto last = [OnComplete] {
                if (AudioManager* audio = AudioManager::Instance())
                    if (AudioItem* item = audio->GetItem("OrderComplete")) item->Play();
                if (OnComplete) OnComplete();
            };
            int flying = 0;
            for (int i = 0; i < count; ++i) {
                engine::GameObject* go = engine::Pool::Spawn(path, from, engine::math::Identity(), parent);
                ItemUI* icon = go ? go->GetComponent<ItemUI>() : nullptr;
                if (!icon) {
                    engine::Log::Error("OrderUIController: no order icon '{}'", path);
                    if (go) engine::Pool::Despawn(go);
                    break;
                }
                ++flying;
                engine::Transform* t = icon->transform();
                t->SetLocalScale(engine::Vector3(0));
                // Icons first scatter up to 50 units along each axis, then fly on, so they don't
                // travel as one stack.
                const engine::Vector3 to = t->position() + t->up() * engine::Random::Range(-50.0f, 50.0f) +
                                           t->right() * engine::Random::Range(-50.0f, 50.0f);
                Tween::Scale(t, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
                const bool isLast = i == count - 1;
                engine::Ref<ItemUI> ref(icon);
                Tween::Move(t, to, 0.2f)
                    .SetEase(engine::Ease::Linear)
                    .OnComplete([ref, target, isLast, OnItemArrived, last] {
                        ItemUI* it = ref.Get();
                        engine::Transform* box = target.Get();
                        if (!it) return;
                        // The box can be released during the scatter. The icon then returns to the
                        // pool, and the last one still completes the order.
                        if (!box) {
                            engine::Pool::Despawn(it->gameObject());
                            if (isLast) last();
                            return;
                        }
                        it->GoToTarget(1, box, 1, isLast, OnItemArrived, last);
                    });
            }
            // Without icons the order still counts as complete.
            if (flying < count) {
                // With no icon in flight nobody else would report an arrival, so it is reported
                // once here. If some icons did spawn, they carry the callback themselves.
                if (flying == 0 && OnItemArrived) OnItemArrived();
                last();
            }
        },
        0.1f);
}

// Sets which views belong to the current ship state. The active flag it leaves behind is what
// ShowViews later goes by.
void OrderUIController::SetView(const engine::Ref<UIViewer>& view, bool on) {
    UIViewer* v = view.Get();
    if (!v) return;
    if (!on) {
        // Hide first: the hide steps wake the objects they move.
        v->HideView();
        v->gameObject()->SetActive(false);
        return;
    }
    v->gameObject()->SetActive(true);
    // A closed screen shows its views when it opens.
    if (_showing) v->ShowView();
}

void OrderUIController::ShowViews(bool on) {
    // Opening plays only the views that SetView left active, and closing touches only those on
    // show, so a view of the other ship state does not flash up.
    for (const auto* view : {&_completedView, &_timerView, &_adView, &_bottomTopView, &_bottomBottomView}) {
        UIViewer* v = view->Get();
        if (!v) continue;
        if (on && v->gameObject()->activeSelf())
            v->ShowView();
        else if (!on && v->IsShow())
            v->HideView();
    }
}

// The list stays active while invisible; turning off raycasts keeps its panels from catching taps.
void OrderUIController::SetListVisible(bool on) {
    if (engine::CanvasGroup* list = _orderScrollView.Get()) {
        list->SetAlpha(on ? 1.0f : 0.0f);
        list->interactable = on;
        list->blocksRaycasts = on;
    }
}

// Also called at start-up when the ship is already under way; the totals were then restored in
// Awake, so the same reward is announced and saved again.
void OrderUIController::HandleShipDeparted() {
    OnOrderRewardSet.Raise(_totalMoneyReward, _totalGearReward);
    // Saved at departure so that a restart during the voyage does not lose the reward.
    _data->SetDeliveryTime(_totalDeliveryTime);
    _data->SetMoneyReward(_totalMoneyReward);
    _data->SetGearReward(_totalGearReward);
    _shipDeparted = true;
    SetView(_timerView, true);
    SetView(_adView, true);
    SetView(_bottomTopView, false);
    SetView(_bottomBottomView, false);
    SetListVisible(false);
    SetView(_completedView, false);
    for (const auto& ref : _orderPanels)
        if (OrderPanelController* p = ref.Get()) p->gameObject()->SetActive(true);
}

// Serves a real arrival and a start-up in harbour. _shipDeparted tells them apart, so it must not
// be cleared before the last check that reads it.
void OrderUIController::HandleShipArrived() {
    _data->SetDeliveryTime(0);
    // Off first; only the start-up branch below lets the order manager turn it on again.
    SetSendButtonInteractability(false);
    // At start-up in harbour the restored complete orders stay counted and may be sent.
    if (_shipDeparted || !initialized) {
        _completedOrderCounter = 0;
    } else if (OrderManager* orders = OrderManager::Instance()) {
        orders->SetSendButtonInteractability();
    }
    SetView(_timerView, false);
    SetView(_adView, false);
    SetView(_bottomTopView, true);
    SetView(_bottomBottomView, true);
    SetListVisible(true);
    // Only a finished voyage opens a new bonus reward. Without this test, each start in harbour
    // would offer an already claimed one again.
    if (_shipDeparted) {
        _data->SetBonusRewardClaimed(false);
        _shipDeparted = false;
    }
    // Only an open screen starts the stage; opening it later does.
    if (_showing && !_data->BonusRewardClaimed()) ShowRewardView();
}

// Marks the ship as away without touching the views. If it is back in harbour when SetUpShipView
// runs, the flag makes HandleShipArrived treat that as a real arrival and open the reward. It
// loads the record itself because Awake may not have run.
void OrderUIController::SetShipdeparted() {
    LoadRecord();
    OnOrderRewardSet.Raise(_data->MoneyReward(), _data->GearReward());
    _shipDeparted = true;
}

// Builds the card text and picture for a bonus: PLANK with 25 pieces reads "25 Planks". A kind
// that is not one of the four woods gives an event without name or picture.
RewardSystem::RewardEvent OrderUIController::BonusRewardEvent(int kind, int pieces) {
    RewardSystem::RewardEvent e;
    e.RequiredLevel = 0;
    e.Type = RewardType::SHIP_REWARD;
    const char* name = nullptr;
    switch (static_cast<RewardType>(kind)) {
        case RewardType::LOG: name = "Logs"; break;
        case RewardType::DEBARKED_LOG: name = "Debarked Logs"; break;
        case RewardType::CANT: name = "Cants"; break;
        case RewardType::PLANK: name = "Planks"; break;
        default: break;
    }
    if (!name) return e;
    e.Name = std::to_string(pieces) + " " + name;
    e.Render = RecordConfig().GetResourceStats(BonusWood(kind), ResourceTier::COMMON).Render;
    return e;
}

// Maps a saved reward kind to the stored wood. Unlisted kinds become logs, so the claim still adds
// something.
ResourceType OrderUIController::BonusWood(int kind) {
    switch (static_cast<RewardType>(kind)) {
        case RewardType::DEBARKED_LOG: return ResourceType::DEBARKED_LOG;
        case RewardType::CANT: return ResourceType::CANT;
        case RewardType::PLANK: return ResourceType::PLANK;
        default: return ResourceType::LOG;
    }
}

// Rolls each bonus once and saves it at once, so closing the screen or restarting shows the same
// rewards again. With three bonuses wanted and one saved, the first is read back and the other two
// are rolled.
void OrderUIController::ShowRewardView() {
    std::vector<RewardSystem::RewardEvent> rewards;
    for (int i = 0; i < _bonusRewardAmount; ++i) {
        // Fetched on each pass, because AddReward below may have changed the lists.
        const std::vector<int>& types = _data->RewardTypes();
        const std::vector<int>& amounts = _data->RewardAmounts();
        if (static_cast<int>(types.size()) > i && static_cast<int>(amounts.size()) > i) {
            rewards.push_back(BonusRewardEvent(types[i], amounts[i]));
            continue;
        }
        const RewardType kind =
            _bonusRewardTypePool.empty()
                ? RewardType::LOG
                : _bonusRewardTypePool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_bonusRewardTypePool.size())))];
        // The upper bound is exclusive, hence the + 1: 20 to 49 pieces.
        const int pieces = engine::Random::Range(kMinBonusPieces, kMaxBonusPieces + 1);
        _data->AddReward(static_cast<int>(kind), pieces);
        rewards.push_back(BonusRewardEvent(static_cast<int>(kind), pieces));
    }
    // Activated before the stage is used: its Awake runs when it is first shown and picks up the
    // amounts that decide where the run starts.
    SetActive(_orderRewardView, true);
    if (OrderRewardStageController* stage = _orderRewardController.Get()) stage->SetRewardElement(rewards);
}

// Zeroes only the saved amount, so a payout interrupted by a restart does not pay twice. The
// totals in memory stay until they are cleared.
void OrderUIController::SetMoneyPaid() { _data->SetMoneyReward(0); }
void OrderUIController::SetGearPaid() { _data->SetGearReward(0); }

// Clears the orders directly in their records, for use when no panel exists to do it. All rows are
// visited, whatever level they need.
void OrderUIController::ClearSavedOrders() {
    OrderManager* orders = OrderManager::Instance();
    DataManager* dm = DataManager::Instance();
    if (!orders || !dm) return;
    for (const OrderPanelData& row : orders->PanelDatas()) {
        const std::string id = OrderPanelController::RecordId(orders->PanelId(), row.id, ForestManager::MapIndex());
        std::shared_ptr<OrderPanelController_Data> rec = dm->GetData<OrderPanelController_Data>(id);
        if (!rec || !rec->OrderItem()) continue;
        // The loaded amount and completed flag go with the order; left behind, they would count
        // toward the next one.
        rec->SetOrderItem(std::nullopt);
        rec->SetLoadedResourceAmount(0);
        rec->SetIsCompleted(false);
    }
}

void OrderUIController::SetRewardClaimed(bool value) {
    _data->SetBonusRewardClaimed(value);
    if (!value) return;
    _data->SetDeliveryTime(0);
    // Restarted with the reward unclaimed: no panel holds the delivered orders, their records do.
    if (_orderPanels.empty()) ClearSavedOrders();
    // Comes after the saved orders are cleared, so the delivered ones are gone when new orders are
    // assigned.
    if (OrderManager* orders = OrderManager::Instance()) orders->AssignOrders();
    // Copies, so nothing that AddResource sets off can change the lists during the loop.
    const std::vector<int> types = _data->RewardTypes();
    const std::vector<int> amounts = _data->RewardAmounts();
    if (WarehouseController* warehouse = WarehouseController::Instance())
        for (size_t i = 0; i < types.size() && i < amounts.size(); ++i)
            warehouse->AddResource(BonusWood(types[i]), amounts[i], false);
    if (ShipViewController* view = ShipViewController::Instance()) view->SetShipButtonIconToDefault();
    // Only after the wood is in the warehouse. The empty lists make ShowRewardView roll new
    // bonuses after the next voyage.
    _data->ClearRewards();
    SetView(_completedView, false);
    if (engine::CanvasGroup* list = _orderScrollView.Get()) {
        list->gameObject()->SetActive(false);
        engine::Ref<engine::CanvasGroup> ref(list);
        Invoke(
            "ShowListAgain",
            [ref] {
                if (engine::CanvasGroup* l = ref.Get()) l->gameObject()->SetActive(true);
            },
            0.1f);
    }
    // Waits a second so that the stage's own hiding can play out before its view is switched off,
    // and makes sure the list is on by then.
    Invoke(
        "CloseRewardView",
        [this] {
            SetActive(_orderRewardView, false);
            if (engine::CanvasGroup* list = _orderScrollView.Get()) list->gameObject()->SetActive(true);
        },
        1.0f);
}

// The order matters: the tutorial step is completed and the button returned to its place before
// the departure step begins, because that step hides this screen and points the camera at the
// ship.
void OrderUIController::HandleShipButtonClick() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent(kOpenShipUIForOrder);
    SetTutorialPanel(false);
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent(kShowShipDepart);
    if (ShipViewController* view = ShipViewController::Instance()) view->HideNotification();
    if (OrderManager* orders = OrderManager::Instance()) orders->SendShip();
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
}

// Shows one panel per frame to spread the work. The list is copied because Init can rebuild
// _orderPanels between frames.
engine::Routine OrderUIController::ShowPanels() {
    const std::vector<engine::Ref<OrderPanelController>> panels = _orderPanels;
    for (const auto& ref : panels) {
        if (OrderPanelController* p = ref.Get()) p->Show();
        co_await engine::NextFrame{};
    }
}

void OrderUIController::Show() {
    if (_showing) return;
    // Set before the views are shown, since SetView and the ship handlers read it to decide
    // whether to play a view at once.
    _showing = true;
    MovePlayer(false);
    if (engine::CanvasGroup* screen = _screen.Get()) {
        screen->SetAlpha(1);
        screen->interactable = true;
        screen->blocksRaycasts = true;
    }
    if (UIViewer* v = _viewer.Get()) v->ShowView();
    ShowViews(true);
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent(kPerformOrderAddition);
    SetTutorialPanel(true);
    StartRoutine(ShowPanels());
    // Catches up on a ship that arrived while the screen was closed, or on a claim left open by a
    // restart.
    if (!_data->BonusRewardClaimed()) ShowRewardView();
    UIViewer* timer = _timerView.Get();
    ShipPopupController* popup = ShipPopupController::Instance();
    // The ad is suggested only while the timer is visible and its button can be pressed.
    if (timer && timer->gameObject()->activeInHierarchy() && popup && popup->IsTimeReductionAdButtonInteractable())
        Monetization::RewardedAdSuggested(AdType::SHIP_TIME_REDUCTION_AD);
}

void OrderUIController::Hide() {
    // Other handlers call Hide without knowing whether the screen is open. The check keeps them
    // from giving movement back or completing the tutorial step for a closed screen.
    if (!_showing) return;
    _showing = false;
    MovePlayer(true);
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
    if (UIViewer* v = _viewer.Get()) v->HideView();
    ShowViews(false);
    if (engine::CanvasGroup* screen = _screen.Get()) {
        screen->SetAlpha(0);
        screen->interactable = false;
        screen->blocksRaycasts = false;
    }
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent(kPerformOrderAddition);
    SetTutorialPanel(false);
}

// Lays out the tutorial overlay for the step that is active. With true, the button to press moves
// into the overlay; with false, it goes home. The order-adding step is checked first and wins if
// both are active.
void OrderUIController::SetTutorialPanel(bool value) {
    const TutorialManager* tutorial = TutorialManager::Instance();
    const auto active = [tutorial](const char* step) { return tutorial && tutorial->EventIsActive(step); };
    engine::Transform* back = _backButton ? _backButton->transform() : nullptr;
    engine::Transform* send = _shipButton ? _shipButton->transform() : nullptr;
    engine::Transform* overlay = tutorialPanel ? tutorialPanel->transform() : nullptr;
    if (active(kPerformOrderAddition) && !tutorial->EventIsCompleted(kPerformOrderAddition)) {
        SetActive(tutorialPanel, value);
        if (engine::Text* t = _tutorialText.Get()) t->SetText("Add resources and complete orders");
        if (back) {
            engine::Transform* to = value ? overlay : _defaultBackButtonParent.Get();
            // Reparents only on a real change, so repeated calls leave the button alone.
            if (to && back->parent() != to) back->SetParent(to, false);
        }
        return;
    }
    if (active(kOpenShipUIForOrder)) {
        SetActive(tutorialPanel, value);
        SetActive(hand, value);
        if (engine::Text* t = _tutorialText.Get()) t->SetText("Order completed! Send the ship");
        if (send) {
            engine::Transform* to = value ? _shipButtonTutorialParent.Get() : _defaultShipButtonParent.Get();
            if (to && send->parent() != to) send->SetParent(to, false);
            // The button may arrive scaled by its animation, so it is set to full size in the
            // overlay.
            if (value) send->SetLocalScale(engine::Vector3(1));
            send->rect().anchoredPosition = engine::Vector3(0);
        }
        return;
    }
    // Neither step is active, so whatever value was passed, the overlay closes and both buttons
    // return to their remembered parents.
    SetActive(tutorialPanel, false);
    SetActive(hand, false);
    if (engine::Transform* home = _defaultBackButtonParent.Get(); back && home && back->parent() != home)
        back->SetParent(home, false);
    if (engine::Transform* home = _defaultShipButtonParent.Get(); send && home && send->parent() != home)
        engine::ui::SetParent(send, home, true);
}

// Closes the screen only when the current task is a ship delivery; other tasks can complete
// without disturbing the player here.
void OrderUIController::HandleLevelTaskCompleted() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    const auto& current = tasks ? tasks->currentLevelTaskStatEvent : nullptr;
    if (current && current->Stat && current->Stat->Type == TaskType::MAKE_SHIP_DELIVERY) Hide();
}

// Shows the ship or the warehouse for a fixed time, then completes the step and returns the camera
// and the controls to the player.
void OrderUIController::CameraShot(const char* camera, TutorialManager::TutorialStep& tutorialStep) {
    const char* step = tutorialStep.Action.c_str();
    Hide();
    engine::Transform* target = nullptr;
    // Compared as a string_view, so the text is compared and not the two pointers.
    if (std::string_view(step) == kShowShipDepart) {
        ShipyardManager* yard = ShipyardManager::Instance();
        if (ShipMovementController* ship = yard ? yard->Ship() : nullptr) target = ship->transform();
    } else if (WarehouseController* warehouse = WarehouseController::Instance()) {
        target = warehouse->transform();
    }
    // A step that pans to its own point keeps that shot.
    const bool pans = tutorialStep.showCameraPan && tutorialStep.Point;
    // Without a ship or warehouse the camera falls back to the player's vehicle.
    if (CameraController* cams = CameraController::Instance(); cams && !pans)
        cams->ShowCamera(camera, target ? target : PawnTransform());
    // Has to follow Hide, which lets the player move again.
    MovePlayer(false);
    // A copy for the delayed call: step points into tutorialStep, which may be gone by then.
    const std::string name = step;
    // The step's text is part of the timer's name, so the two shots have separate timers.
    Invoke(
        std::string("CameraShot_") + step,
        [name] {
            if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent(name);
            if (CameraController* cams = CameraController::Instance())
                cams->ShowCamera(CameraController::kFollowCamera, PawnTransform());
            MovePlayer(true);
        },
        kCameraShotTime);
}

// Steps other than these two need no camera work from this screen.
void OrderUIController::HandleStepStarted(TutorialManager::TutorialStep& step) {
    if (step.Action == kShowShipDepart)
        CameraShot("ShipyardCamera", step);
    else if (step.Action == kShowWarehouse)
        CameraShot("ShipWarehouseCamera", step);
}

// A step can also be completed from elsewhere; this clears the overlay in that case too.
void OrderUIController::HandleTutorialCompleted(TutorialManager::TutorialStep& step) {
    if (step.Action == kPerformOrderAddition || step.Action == kOpenShipUIForOrder) SetTutorialPanel(false);
}
