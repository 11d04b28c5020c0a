/*
 * Plays the payout after a voyage and credits it step by step. SetRewardElement starts a run at
 * the first stage that has something to show, and the next buttons pay the current amount and move
 * on to the chest and the list. Paying moves an amount from the owed counter to the paid counter,
 * which the list reads later. The owed totals come from the orders screen, by its event or from
 * its saved record, and must be in place before a run starts. Claiming hands control back to that
 * screen.
 */
#include "game/mill/orders/OrderRewardStageController.h"

#include "engine/core/Pool.h"
#include "engine/core/Resources.h"
#include "engine/tween/Tween.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/RewardStageTweens.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/foundation/ui/MoneyUI.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/progression/tutorial/TutorialManager.h"

TY_REGISTER(OrderRewardStageController);

using engine::Tween;
using namespace rewardstage;

namespace {
constexpr float kListStep = 0.1f;
}

// The strings must match the names the stage's data uses for these fields. DescribeStage binds the
// inherited ones first.
void OrderRewardStageController::Describe(engine::TypeBuilder<OrderRewardStageController>& t) {
    DescribeStage(t);
    t.Field("_backButton", &OrderRewardStageController::_backButton)
        .Field("topText", &OrderRewardStageController::topText)
        .Field("content", &OrderRewardStageController::content)
        .Field("scroll", &OrderRewardStageController::scroll)
        .Field("claimButton", &OrderRewardStageController::claimButton)
        .Field("viewer", &OrderRewardStageController::viewer)
        .Field("_claimButton", &OrderRewardStageController::_claimButton)
        .Field("_money", &OrderRewardStageController::_money)
        .Field("_moneyCanvasGroup", &OrderRewardStageController::_moneyCanvasGroup)
        .Field("_moneyEffect", &OrderRewardStageController::_moneyEffect)
        .Field("_moneyConfetti", &OrderRewardStageController::_moneyConfetti)
        .Field("_moneyNextButton", &OrderRewardStageController::_moneyNextButton)
        .Field("_moneyRenderTransform", &OrderRewardStageController::_moneyRenderTransform)
        .Field("_moneyText", &OrderRewardStageController::_moneyText)
        .Field("_gear", &OrderRewardStageController::_gear)
        .Field("_gearCanvasGroup", &OrderRewardStageController::_gearCanvasGroup)
        .Field("_gearEffect", &OrderRewardStageController::_gearEffect)
        .Field("_gearConfetti", &OrderRewardStageController::_gearConfetti)
        .Field("_gearNextButton", &OrderRewardStageController::_gearNextButton)
        .Field("_gearRenderTransform", &OrderRewardStageController::_gearRenderTransform)
        .Field("_gearText", &OrderRewardStageController::_gearText);
}

void OrderRewardStageController::Awake() {
    std::string err;
    // Loaded up front so the first SpawnCard finds the template; a failure is only logged here,
    // and SpawnCard then copes with a missing card.
    if (!engine::Resources::LoadPrefab(RewardElement::kTemplate, &err))
        engine::Log::Error("OrderRewardStageController: {}", err);
    if (engine::Button* b = _moneyNextButton.Get()) b->onClick.Subscribe(this, [this] { HandleMoneyNextButtonClick(); });
    if (engine::Button* b = _gearNextButton.Get()) b->onClick.Subscribe(this, [this] { HandleGearNextButtonClick(); });
    if (engine::Button* b = _claimButton.Get()) b->onClick.Subscribe(this, [this] { HandleClaimButtonClick(); });
    // The screen it belongs to (a second screen being checked beside the map's is not asked).
    _screen = GetComponentInParent<OrderUIController>(true);
    if (OrderUIController* screen = _screen.Get()) {
        screen->OnOrderRewardSet.Subscribe(this, [this](int m, int g) { HandleOrderRewardSet(m, g); });
        // The stage wakes when first shown, after the totals were announced: they are also saved.
        HandleOrderRewardSet(screen->Record().MoneyReward(), screen->Record().GearReward());
    }
    // The next buttons stay hidden until the delayed routine in Enter shows them.
    SetActive(_moneyNextButton.Get(), false);
    SetActive(_gearNextButton.Get(), false);
}

// The subscribed lambda holds a bare this, so it has to be removed before the stage goes away.
void OrderRewardStageController::OnDestroy() {
    if (OrderUIController* screen = _screen.Get()) screen->OnOrderRewardSet.UnsubscribeAll(this);
}

// The totals replace the owed amounts rather than adding to them, so hearing the same announcement
// twice does not double a reward.
void OrderRewardStageController::HandleOrderRewardSet(int totalMoneyReward, int totalGearReward) {
    _moneyReward = totalMoneyReward;
    _gearReward = totalGearReward;
}

// The raw pointers are read afresh from the references and are meant for immediate use. Enter
// wraps what it needs later in Ref again.
OrderRewardStageController::Card OrderRewardStageController::MoneyCard() const {
    return {_money.Get(), _moneyCanvasGroup.Get(), _moneyEffect.Get(), _moneyConfetti.Get(), _moneyNextButton.Get()};
}

OrderRewardStageController::Card OrderRewardStageController::GearCard() const {
    return {_gear.Get(), _gearCanvasGroup.Get(), _gearEffect.Get(), _gearConfetti.Get(), _gearNextButton.Get()};
}

// Returns null on failure, after giving an object without a RewardElement back to the pool. A card
// that succeeds is recorded in _rewardElements, which is how Finish finds it to despawn it.
RewardStage2::RewardElement* OrderRewardStageController::SpawnCard(const RewardSystem::RewardEvent& e,
                                                                   engine::Transform* parent) {
    engine::GameObject* go =
        engine::Pool::Spawn(RewardElement::kTemplate, parent->position(), engine::math::Identity(), parent);
    RewardElement* card = go ? go->GetComponent<RewardElement>() : nullptr;
    if (!card) {
        engine::Log::Error("OrderRewardStageController: no reward card '{}'", RewardElement::kTemplate);
        if (go) engine::Pool::Despawn(go);
        return nullptr;
    }
    card->SetContent(e);
    _rewardElements.emplace_back(card);
    return card;
}

void OrderRewardStageController::SetRewardElement(const std::vector<RewardSystem::RewardEvent>& rewards) {
    // Clears the cards of an earlier run first; otherwise they would be shown again in this run's
    // chest and list.
    Finish();
    if (UIViewer* v = viewer.Get()) v->ShowView();
    _paidMoney = 0;
    _paidGears = 0;
    _claimOpen = false;
    for (const auto& e : rewards) SpawnCard(e, viewer ? viewer->transform() : transform());
    // Picks the first stage with something to pay. Money 120 and gears 2 start at the money card;
    // money 0 and gears 2, as after a restart between the two payments, start at the gear card; 0
    // and 0 go straight to the chest.
    if (_moneyReward > 0)
        StartMoneyAnim();
    else if (_gearReward > 0)
        StartGearAnim();
    else
        StartChestAnim();
}

void OrderRewardStageController::Enter(const Card& c) {
    // Hidden even when the card is missing, so the player cannot leave the screen in the middle of
    // a payout. The claim brings it back.
    SetActive(_backButton.Get(), false);
    if (!c.card) return;
    c.card->gameObject()->SetActive(true);
    // Ends tweens left from an earlier run before position and scale are reset, or they would keep
    // moving the card. The sequence below names the card as its target so that this call reaches
    // it too.
    Tween::Kill(c.card);
    SetAnchored(c.card, {0, 0});
    c.card->SetLocalScale(engine::Vector3(0));
    if (c.group) {
        Tween::Kill(c.group);
        c.group->SetAlpha(0);
        Fade(c.group, 1, 0.5f);
    }
    Tween::Scale(c.card, 1.0f, 0.5f).SetUnscaled(true);
    // The callback fires 0.8 s later, when the particle system may be gone, so it holds a Ref and
    // checks it.
    engine::Ref<engine::ParticleSystem> confetti(c.confetti);
    // The card rises to 1500 in 0.4 s and drops to 800 in another 0.4 s, bouncing, with the
    // confetti on landing. Unscaled time keeps this running while the game is paused.
    Tween::Sequence()
        .Append(Tween::AnchorPos(c.card, engine::Vector2(0, 1500), 0.4f).SetEase(engine::Ease::OutCubic))
        .Append(Tween::AnchorPos(c.card, engine::Vector2(0, 800), 0.4f).SetEase(engine::Ease::OutBounce))
        .SetTarget(c.card)
        .SetUnscaled(true)
        .OnComplete([confetti] {
            if (engine::ParticleSystem* p = confetti.Get()) p->Play();
        });
    SetActive(c.effect, false);
    SetActive(c.next, false);
    engine::Ref<engine::GameObject> effect(c.effect);
    engine::Ref<engine::Button> next(c.next ? c.next : nullptr);
    // The references are passed as parameters, not captured: a coroutine copies its parameters
    // into its own frame, while captures live in the temporary lambda, which is gone by the time
    // the wait ends. The button appears at 1.0 s, 0.2 s after the card lands.
    StartRoutine([](engine::Ref<engine::GameObject> fx, engine::Ref<engine::Button> button) -> engine::Routine {
        co_await engine::WaitForSecondsRealtime(1.0f);
        SetActive(fx.Get(), true);
        SetActive(button.Get(), true);
    }(effect, next));
}

// Accepts a card with missing parts, so callers may leave a stage that was never entered.
void OrderRewardStageController::Leave(const Card& c) {
    SetActive(c.card ? c.card->gameObject() : nullptr, false);
    SetActive(c.next, false);
}

// Only shows the amount. The payment waits for the next button, or for StartGearAnim or
// StartChestAnim.
void OrderRewardStageController::StartMoneyAnim() {
    if (engine::Text* t = _moneyText.Get()) t->SetText("$" + std::to_string(_moneyReward));
    Enter(MoneyCard());
}

// Also the entry point when there is no money; leaving the money card and paying it then change
// nothing.
void OrderRewardStageController::StartGearAnim() {
    Leave(MoneyCard());
    PayMoney();
    if (engine::Text* t = _gearText.Get()) t->SetText(GearText(_gearReward));
    Enter(GearCard());
}

void OrderRewardStageController::HandleMoneyNextButtonClick() {
    // StartGearAnim leaves the money card and pays the money itself, so the gear branch returns
    // before doing it twice.
    if (_gearReward > 0) {
        StartGearAnim();
        return;
    }
    Leave(MoneyCard());
    PayMoney();
    StartChestAnim();
}

// May be called at every stage change, because a second call finds 0 and returns. An owed 120
// becomes _paidMoney 120 and _moneyReward 0, and the saved reward is zeroed before the money is
// handed out, so a later run does not pay it again.
void OrderRewardStageController::PayMoney() {
    if (_moneyReward <= 0) return;
    const int amount = _moneyReward;
    _paidMoney += amount;
    _moneyReward = 0;
    if (OrderUIController* screen = _screen.Get()) screen->SetMoneyPaid();
    engine::Transform* from = _moneyRenderTransform ? _moneyRenderTransform.Get() : transform();
    // Without the money UI there is nothing to fly to, so the amount goes straight to the player's
    // stats.
    if (MoneyUI* money = MoneyUI::Instance())
        money->GenerateItems(amount, from, _money ? _money.Get() : from, "reward", "order_complete", 1, 1,
                             ResourceFlowReason::progression);
    else if (PlayerStats* stats = PlayerStats::Instance())
        stats->AddMoney(amount);
}

// Follows the same order as PayMoney, but hands over positions instead of transforms. They are
// read here even though StartChestAnim has already hidden the gear card.
void OrderRewardStageController::PayGears() {
    if (_gearReward <= 0) return;
    const int amount = _gearReward;
    _paidGears += amount;
    _gearReward = 0;
    if (OrderUIController* screen = _screen.Get()) screen->SetGearPaid();
    const engine::Vector3 from = _gearRenderTransform ? _gearRenderTransform->position() : transform()->position();
    const engine::Vector3 to = _gear ? _gear->position() : from;
    if (BladeCurrencyUI* gears = BladeCurrencyUI::Instance())
        gears->GenerateItems(amount, from, to, "reward", "order_complete", 1, 1, ResourceFlowReason::progression);
    else if (PlayerStats* stats = PlayerStats::Instance())
        stats->AddBladeCurrency(amount);
}

// Reached from the start of a run or from either next button, so it settles whatever is still owed
// before the chest opens.
void OrderRewardStageController::StartChestAnim() {
    Leave(GearCard());
    // Without a gear card the money goes now.
    PayMoney();
    PayGears();
    std::vector<RewardElement*> cards;
    // Cards whose objects have been destroyed are skipped, so StartAnim receives live pointers
    // only.
    for (auto& ref : _rewardElements)
        if (RewardElement* c = ref.Get()) cards.push_back(c);
    StartAnim(cards);
}

void OrderRewardStageController::Hide() {
    // The fade ends later, so the callback checks that the stage still exists.
    engine::Ref<OrderRewardStageController> self(this);
    auto faded = [self] {
        OrderRewardStageController* s = self.Get();
        if (!s) return;
        SetActive(s->bgButton.Get(), false);
        s->ResetChest();
        if (engine::Text* t = s->topText.Get()) t->SetText("REWARDS");
        engine::Transform* list = s->content.Get();
        // Moves the chest's cards into the scroll list. They keep their local placement, not their
        // place on the screen.
        for (auto& ref : s->_rewardElements)
            if (RewardElement* c = ref.Get(); c && list) c->transform()->SetParent(list, false);
        if (engine::ScrollRect* sc = s->scroll.Get()) sc->gameObject()->SetActive(true);
        s->StartRoutine(s->ShowScrollList());
    };
    engine::CanvasGroup* g = general.Get();
    // With no group to fade, the list follows at once.
    if (!g) {
        faded();
        return;
    }
    Tween::Kill(g);
    Fade(g, 0, 0.25f).OnComplete(faded);
}

// Appends the paid money and gears as cards after the bonus wood, then reveals the cards one by
// one and opens the claim.
engine::Routine OrderRewardStageController::ShowScrollList() {
    engine::Transform* list = content ? content.Get() : transform();
    // A card of 0 (paid before a restart) is left out.
    if (_paidMoney > 0) {
        RewardSystem::RewardEvent e;
        e.Name = std::to_string(_paidMoney) + "$";
        e.Render = _moneyRender;
        e.Type = RewardSystem::RewardType::SHIP_REWARD;
        SpawnCard(e, list);
    }
    if (_paidGears > 0) {
        RewardSystem::RewardEvent e;
        e.Name = GearText(_paidGears);
        e.Render = _gearRender;
        e.Type = RewardSystem::RewardType::SHIP_REWARD;
        SpawnCard(e, list);
    }
    // A copy, because Finish can clear _rewardElements while this routine is waiting between two
    // cards.
    const std::vector<engine::Ref<RewardElement>> cards = _rewardElements;
    for (const auto& ref : cards) {
        if (RewardElement* c = ref.Get()) c->Show(engine::Vector3(1), 0.3f);
        // With five cards the list takes 0.5 s to appear.
        co_await engine::WaitForSecondsRealtime(kListStep);
    }
    if (engine::GameObject* b = claimButton.Get()) {
        b->transform()->SetLocalScale(engine::Vector3(0));
        b->SetActive(true);
        Tween::Scale(b->transform(), 1.0f, 0.3f).SetEase(engine::Ease::OutBack).SetUnscaled(true).SetDelay(0.5f);
    }
    // Set only after each card has had its turn; HandleClaimButtonClick ignores presses before
    // that.
    _claimOpen = true;
}

// Runs both before a new run and at the claim. Cards go back to the pool before the list is
// cleared, since nothing else here tracks them.
void OrderRewardStageController::Finish() {
    if (engine::ScrollRect* sc = scroll.Get()) sc->gameObject()->SetActive(false);
    SetActive(claimButton.Get(), false);
    for (auto& ref : _rewardElements)
        if (RewardElement* c = ref.Get()) engine::Pool::Despawn(c->gameObject());
    _rewardElements.clear();
}

void OrderRewardStageController::HandleClaimButtonClick() {
    // The flag drops before anything is granted, so a second tap cannot add the bonus wood twice.
    if (!_claimOpen) return;
    _claimOpen = false;
    SetActive(_backButton.Get(), true);
    Finish();
    if (UIViewer* v = viewer.Get()) v->HideView();
    if (OrderUIController* screen = _screen.Get()) screen->SetRewardClaimed(true);
    // Comes last because the orders screen may answer this tutorial step by hiding itself and
    // moving the camera.
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent(OrderUIController::kShowWarehouse);
}
