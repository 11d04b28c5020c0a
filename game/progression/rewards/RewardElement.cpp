/*
 * Fills reward cards and runs the level-up screen from the reward event to the payout. A new
 * reward list builds the cards and opens the screen, which freezes game time; the level badge, the
 * chest and the scrolling list follow in turn, and the chest is skipped when there are no cards. A
 * claim, direct or after a rewarded video, closes the screen and then pays money and gears. The
 * open_ flag ties the steps together, so that one opening pays once, and the waits and tweens run
 * on real time because the game clock stands still.
 */
#include "game/progression/rewards/RewardElement.h"

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/RewardStage1.h"
#include "game/foundation/RewardStage2.h"
#include "game/foundation/RewardUIMoneySlider.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/foundation/ui/MoneyUI.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/progression/tasks/LevelTaskViewController.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(RewardSystem::UI::RewardElement);
TY_REGISTER(RewardSystem::UI::RewardUI);

using engine::Tween;

namespace RewardSystem::UI {
namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}
void PlaySound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem(name)) item->Play();
}
}  // namespace

// Switches on the box that fits the reward type and turns the others off; customizations and
// reward boxes share one. The card ends at scale zero, so it stays invisible until Show is called.
void RewardElement::SetContent(const RewardEvent& e) {
    SetActive(rewardBox, e.Type == RewardType::CUSTOMIZATION || e.Type == RewardType::REWARD_BOX);
    SetActive(mechanicBox, e.Type == RewardType::MECHANIC);
    SetActive(buildingBox, e.Type == RewardType::BUILDING);
    SetActive(buildingSlotBox, e.Type == RewardType::BUILDING_SLOT);
    SetActive(orderSlotBox, e.Type == RewardType::ORDER_SLOT);
    SetActive(_shipRewardBox, e.Type == RewardType::SHIP_REWARD);
    if (engine::Text* t = context.Get()) t->text = e.Name;
    if (engine::Image* i = render.Get()) i->sprite.path = e.Render;
    transform()->SetLocalScale(engine::Vector3(0));
}

void RewardElement::Show(engine::Vector3 scaleTarget, float time) {
    engine::Transform* t = transform();
    t->SetLocalScale(engine::Vector3(0));
    Tween::Kill(t);
    // Has to be unscaled: the level-up screen sets the time scale to 0, and a scaled tween would
    // never move.
    Tween::Scale(t, scaleTarget, time).SetEase(engine::Ease::OutBack).SetUnscaled(true);
}

void RewardElement::DoVfx() {
    if (engine::ParticleSystem* p = vfx.Get()) p->Play();
}

void RewardUI::Describe(engine::TypeBuilder<RewardUI>& t) {
    t.Field("topText", &RewardUI::topText)
        .Field("stage1", &RewardUI::stage1)
        .Field("levelText", &RewardUI::levelText)
        .Field("stage2", &RewardUI::stage2)
        .Field("content", &RewardUI::content)
        .Field("multiplerSliderParent", &RewardUI::multiplerSliderParent)
        .Field("scroll", &RewardUI::scroll)
        .Field("adrewardButton", &RewardUI::adrewardButton)
        .Field("claimButton", &RewardUI::claimButton)
        .Field("moneySpawnPoint", &RewardUI::moneySpawnPoint)
        .Field("moneyRewardText", &RewardUI::moneyRewardText)
        .Field("rewardUIMoneySlider", &RewardUI::rewardUIMoneySlider);
    t.Method("Stage2End", &RewardUI::Stage2End);
    t.Method("OnClickClaim", &RewardUI::OnClickClaim);
    t.Method("OnClickAdReward", &RewardUI::OnClickAdReward);
}

int RewardUI::Level() const {
    const PlayerStats* stats = PlayerStats::Instance();
    return stats ? stats->Level() : 1;
}

// Grows in step with the level: a base of 50 at level 4 gives 200. Without a config the reward is
// 0. The multiplier is left out here and applied by the callers.
int RewardUI::RewardMoney() const {
    DataManager* dm = DataManager::Instance();
    const GameConfig* config = dm ? dm->Config() : nullptr;
    return Level() * (config ? config->BaseRewardMoney : 0);
}

void RewardUI::Awake() {
    viewer = GetComponent<UIViewer>();
    std::string err;
    elementPrefab = engine::Resources::LoadPrefab(RewardElement::kTemplate, &err);
    if (!elementPrefab) engine::Log::Error("RewardUI: {}", err);
    if (RewardManager* rewards = RewardManager::Instance())
        rewards->OnGenerateReward.Subscribe(
            this, [this](const std::vector<RewardSystem::RewardEvent>& list) { RewardEvent(list); });
    if (RewardUIMoneySlider* slider = rewardUIMoneySlider.Get())
        slider->OnMultiplierChanged.Subscribe(this, [this](float m) { MultiplierChangedEvent(m); });
}

// The rewarded-ad result arrives through this event and not as a return value of the button's
// call, so the subscription lasts until OnDestroy.
void RewardUI::Start() {
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, [this](AdType type, const Monetization::AdValues& v) { OnRewarded(type, v); });
}

void RewardUI::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    Singleton<RewardUI>::OnDestroy();
}

void RewardUI::RewardEvent(const std::vector<RewardSystem::RewardEvent>& list) {
    FillRewardElementsList(list);
    Show();
}

// Replaces the cards of the previous level-up. If the template failed to load, the list stays
// empty and the screen goes from the badge straight to the rewards.
void RewardUI::FillRewardElementsList(const std::vector<RewardSystem::RewardEvent>& list) {
    for (auto& e : elements)
        if (RewardElement* card = e.Get()) engine::Destroy(card->gameObject());
    elements.clear();
    if (!elementPrefab) return;
    for (const auto& e : list) {
        // New trees get no card, so a list holding nothing else also skips the chest.
        if (e.Type == RewardType::NEW_TREE) continue;
        engine::GameObject* go = engine::Instantiate(*elementPrefab, transform());
        RewardElement* card = go ? go->GetComponent<RewardElement>() : nullptr;
        if (!card) {
            engine::Log::Error("RewardUI: the card template has no RewardElement");
            if (go) engine::Destroy(go);
            continue;
        }
        card->SetContent(e);
        elements.emplace_back(card);
    }
}

void RewardUI::Show() {
    open_ = true;
    engine::Time::SetTimeScale(0);
    if (PlayerController* player = PlayerController::Instance()) player->Stop(true);
    if (engine::Text* t = topText.Get()) t->text = "FACTORY LEVEL " + std::to_string(Level());
    if (engine::Text* t = moneyRewardText.Get()) t->text = Extensions::FormatNumber(RewardMoney());
    // Keeps a multiplier picked on an earlier level-up from carrying over into this one.
    selectedMultiplier = 1;
    engine::Ref<RewardUI> self(this);
    if (UIViewer* v = viewer.Get()) {
        v->ShowView([self] {
            // The view calls back later, so the reference is checked again in case the screen is
            // gone by then.
            if (RewardUI* ui = self.Get()) ui->Stage1Start();
        });
    } else {
        Stage1Start();
    }
    engine::Platform().analytics().RewardedAdSuggested("LEVELUP_EXTRA_MONEY_AD", "Default");
}

void RewardUI::Stage1Start() {
    if (engine::Text* t = levelText.Get()) t->text = std::to_string(Level());
    if (RewardStage1* s = stage1.Get()) s->StartAnim();
    PlaySound("LevelUp");
    StartRoutine(AfterStage1());
}

engine::Routine RewardUI::AfterStage1() {
    // A wait on game time would never end here, as Show has set the time scale to 0.
    co_await engine::WaitForSecondsRealtime(kStage1Time);
    if (RewardStage1* s = stage1.Get()) s->Hide();
    if (!elements.empty()) Stage2Start();
    else Stage3Start();
}

// Hands the live cards to the chest stage. Without one, the stage ends at once, so the player
// still reaches the list and its buttons.
void RewardUI::Stage2Start() {
    if (engine::Text* t = topText.Get()) t->text = "NOW AVAILABLE";
    PlaySound("Chest");
    std::vector<RewardElement*> cards;
    for (auto& e : elements)
        if (RewardElement* c = e.Get()) cards.push_back(c);
    if (RewardStage2* s = stage2.Get()) s->StartAnim(cards);
    else Stage2End();
}

void RewardUI::Stage2End() {
    OnStage2Ended.Raise();
    // The event goes out either way, but an end that comes after the screen has closed must not
    // bring the list back.
    if (open_) Stage3Start();
}

// Moves the cards from the screen's root into the scroll content before the list becomes visible,
// then starts their staggered entrance.
void RewardUI::Stage3Start() {
    if (engine::Text* t = topText.Get()) t->text = "REWARDS";
    engine::Transform* list = content.Get();
    for (auto& e : elements)
        if (RewardElement* c = e.Get(); c && list) c->transform()->SetParent(list, false);
    if (engine::ScrollRect* s = scroll.Get()) s->gameObject()->SetActive(true);
    StartRoutine(ShowScrollList());
}

engine::Routine RewardUI::ShowScrollList() {
    // Cards start 0.1 s apart, so with three of them the buttons follow after about 0.3 s. The
    // loop goes by index and reads the size on each pass, which stays valid if the list is
    // refilled during a wait.
    for (size_t i = 0; i < elements.size(); ++i) {
        if (RewardElement* c = elements[i].Get()) c->Show(engine::Vector3(1), 0.3f);
        co_await engine::WaitForSecondsRealtime(0.1);
    }
    for (auto* button : {adrewardButton.Get(), claimButton.Get()})
        if (button) {
            // Scaled to zero before activation, so no button flashes at full size ahead of its
            // tween.
            button->transform()->SetLocalScale(engine::Vector3(0));
            button->SetActive(true);
        }
    if (engine::GameObject* b = adrewardButton.Get())
        Tween::Scale(b->transform(), 1.0f, 0.3f).SetEase(engine::Ease::OutBack).SetUnscaled(true);
    // The plain claim starts growing half a second after the ad button.
    if (engine::GameObject* b = claimButton.Get())
        Tween::Scale(b->transform(), 1.0f, 0.3f).SetEase(engine::Ease::OutBack).SetUnscaled(true).SetDelay(0.5f);
    SetActive(multiplerSliderParent, true);
}

void RewardUI::MultiplierChangedEvent(float multiplier) {
    // Whole multipliers only: the amount shown is the amount the claim pays.
    const int m = std::max(1, static_cast<int>(multiplier));
    if (engine::Text* t = moneyRewardText.Get()) t->text = Extensions::FormatNumber(RewardMoney() * m);
}

// Only stores the multiplier and asks for the video. Nothing is paid here; Claim reads the stored
// value once OnRewarded reports the ad.
void RewardUI::OnClickAdReward() {
    if (RewardUIMoneySlider* slider = rewardUIMoneySlider.Get()) {
        slider->Stop();
        selectedMultiplier = slider->Multiplier();
    }
    if (auto* ads = Monetization::AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::LEVELUP_EXTRA_MONEY_AD);
}

void RewardUI::OnRewarded(AdType type, const Monetization::AdValues&) {
    // The event carries the ad type, so rewards for other placements are ignored, as is one that
    // arrives after the screen has closed.
    if (type == AdType::LEVELUP_EXTRA_MONEY_AD && open_) Claim(true);
}

// Undoes what Show and the later stages switched on. Time scale and player control must both come
// back here, or the game would stay frozen behind a closed screen.
void RewardUI::Hide() {
    if (engine::ScrollRect* s = scroll.Get()) s->gameObject()->SetActive(false);
    SetActive(adrewardButton, false);
    SetActive(claimButton, false);
    SetActive(multiplerSliderParent, false);
    if (UIViewer* v = viewer.Get()) v->HideView();
    if (PlayerController* player = PlayerController::Instance()) player->Stop(false);
    engine::Time::SetTimeScale(1);
    open_ = false;
}

void RewardUI::Claim(bool isRewarded) {
    if (!open_) return;
    // Comes before the payout, because it clears open_: a second claim from the other button then
    // stops at the check above.
    Hide();
    // A stored 3.6 pays three times the reward after a video, so 200 becomes 600; the direct claim
    // always pays once.
    const int multiplier = isRewarded ? std::max(1, static_cast<int>(selectedMultiplier)) : 1;
    DataManager* dm = DataManager::Instance();
    const GameConfig* config = dm ? dm->Config() : nullptr;
    // Falls back to the screen's own transform, so the gear payout below can read a position
    // without a check.
    engine::Transform* spawn = moneySpawnPoint ? moneySpawnPoint.Get() : transform();
    if (MoneyUI* money = MoneyUI::Instance())
        money->GenerateItems(RewardMoney(), spawn, spawn, "reward", "level_up", multiplier, 1,
                             ResourceFlowReason::reward);
    else if (PlayerStats* stats = PlayerStats::Instance())
        stats->AddMoney(RewardMoney() * multiplier);
    // Gears do not grow with the level; only the multiplier raises them. A base of 5 with
    // multiplier 3 gives 15.
    const int gears = config ? config->BaseRewardGear : 0;
    if (BladeCurrencyUI* gear = BladeCurrencyUI::Instance())
        gear->GenerateItems(gears, spawn->position(), spawn->position(), "reward", "level_up", multiplier, 1,
                            ResourceFlowReason::reward);
    else if (PlayerStats* stats = PlayerStats::Instance())
        stats->AddBladeCurrency(gears * multiplier);
    const TutorialManager* tutorial = TutorialManager::Instance();
    // The task card stays away while a tutorial is active.
    if (!tutorial || !tutorial->IsActive())
        if (auto* card = LevelTaskViewController::Instance()) card->ShowTaskView();
    // Raised last, so handlers run with the screen closed, time restored and the payout already
    // issued.
    OnRewardClaimed.Raise();
}

}  // namespace RewardSystem::UI
