/*
 * Extends RewardStage2 with money and gear stages before its chest and a claimable list after it.
 * The scene references are public so that Describe can bind them, while the cards, amounts and
 * claim flag stay private and are exposed through getters. Each stage method leaves the previous
 * card, pays what it owed and enters the next one, so the stage can be started at any of them.
 */
#pragma once
// The reward stage of a returned voyage: the money card, the gear card (only with gears), the
// chest that reveals the bonus wood one tap at a time, then the "REWARDS" list and the claim.
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/ScrollRect.h"
#include "game/foundation/RewardStage2.h"
#include "game/progression/rewards/RewardManager.h"

class OrderUIController;
class UIViewer;

class OrderRewardStageController : public RewardStage2 {
public:
    engine::Ref<engine::GameObject> _backButton;
    engine::Ref<engine::Text> topText;
    engine::Ref<engine::Transform> content;
    engine::Ref<engine::ScrollRect> scroll;
    // The object that is hidden, shown and scaled. _claimButton below is the component whose click
    // is handled.
    engine::Ref<engine::GameObject> claimButton;
    engine::Ref<UIViewer> viewer;
    engine::Ref<engine::Button> _claimButton;
    engine::Ref<engine::Transform> _money;
    engine::Ref<engine::CanvasGroup> _moneyCanvasGroup;
    engine::Ref<engine::GameObject> _moneyEffect;
    engine::Ref<engine::ParticleSystem> _moneyConfetti;
    engine::Ref<engine::Button> _moneyNextButton;
    engine::Ref<engine::Transform> _moneyRenderTransform;
    engine::Ref<engine::Text> _moneyText;
    engine::Ref<engine::Transform> _gear;
    engine::Ref<engine::CanvasGroup> _gearCanvasGroup;
    engine::Ref<engine::GameObject> _gearEffect;
    engine::Ref<engine::ParticleSystem> _gearConfetti;
    engine::Ref<engine::Button> _gearNextButton;
    engine::Ref<engine::Transform> _gearRenderTransform;
    engine::Ref<engine::Text> _gearText;

    static void Describe(engine::TypeBuilder<OrderRewardStageController>& t);

    void Awake() override;
    void OnDestroy() override;

    void SetRewardElement(const std::vector<RewardSystem::RewardEvent>& rewards);
    void HandleOrderRewardSet(int totalMoneyReward, int totalGearReward);
    void HandleMoneyNextButtonClick();
    // The gears are paid inside StartChestAnim, so the click needs no payment of its own.
    void HandleGearNextButtonClick() { StartChestAnim(); }
    void HandleClaimButtonClick();
    void StartMoneyAnim();
    void StartGearAnim();
    void StartChestAnim();
    void Hide() override;

    // 1 gives "1 Gear" and 2 gives "2 Gears".
    static std::string GearText(int gears) { return std::to_string(gears) + (gears > 1 ? " Gears" : " Gear"); }

    int MoneyReward() const { return _moneyReward; }
    int GearReward() const { return _gearReward; }
    const std::vector<engine::Ref<RewardElement>>& RewardElements() const { return _rewardElements; }
    bool ClaimOpen() const { return _claimOpen; }

private:
    // One stage's parts bundled so that Enter and Leave serve both money and gears. Pointers may
    // be null and are not owned.
    struct Card {
        engine::Transform* card;
        engine::CanvasGroup* group;
        engine::GameObject* effect;
        engine::ParticleSystem* confetti;
        engine::Button* next;
    };
    Card MoneyCard() const;
    Card GearCard() const;
    void Enter(const Card& c);
    static void Leave(const Card& c);
    void PayMoney();
    void PayGears();
    RewardElement* SpawnCard(const RewardSystem::RewardEvent& e, engine::Transform* parent);
    engine::Routine ShowScrollList();
    void Finish();

    // The orders screen the stage belongs to.
    engine::Ref<OrderUIController> _screen;
    // Cards spawned for the chest and later for the list, in display order. An entry can turn null
    // if its object is destroyed.
    std::vector<engine::Ref<RewardElement>> _rewardElements;
    std::string _moneyRender = RewardSystem::RewardManager::kMoneySprite;
    std::string _gearRender = RewardSystem::RewardManager::kGearSprite;
    // Still owed. Falls to 0 when paid, which also decides the stages a run goes through.
    int _moneyReward = 0;
    int _gearReward = 0;
    // What this run of the stage paid, for its list; a paid amount is not paid again.
    int _paidMoney = 0;
    int _paidGears = 0;
    // True only between the end of the list's reveal and the claim.
    bool _claimOpen = false;
};
