#pragma once
// One reward card (level-up screen, order reward stage) and the level-up reward screen: the
// level badge, the chest that reveals what the level brings, then the list with a money
// multiplier a video raises; the claim pays money and gears.
#include <vector>

#include "engine/core/Serialization.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/ads/AdManager.h"
#include "game/foundation/Singleton.h"
#include "game/progression/rewards/RewardManager.h"

class RewardStage1;
class RewardStage2;
class RewardUIMoneySlider;
class UIViewer;

namespace RewardSystem::UI {

class RewardElement : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/UI/RewardElementNew";

    engine::Ref<engine::GameObject> rewardBox, mechanicBox, buildingBox, buildingSlotBox, orderSlotBox, _shipRewardBox;
    engine::Ref<engine::Image> render;
    engine::Ref<engine::Text> context;
    engine::Ref<engine::ParticleSystem> vfx;

    static void Describe(engine::TypeBuilder<RewardElement>& t) {
        t.Field("rewardBox", &RewardElement::rewardBox)
            .Field("mechanicBox", &RewardElement::mechanicBox)
            .Field("buildingBox", &RewardElement::buildingBox)
            .Field("buildingSlotBox", &RewardElement::buildingSlotBox)
            .Field("orderSlotBox", &RewardElement::orderSlotBox)
            .Field("_shipRewardBox", &RewardElement::_shipRewardBox)
            .Field("render", &RewardElement::render)
            .Field("context", &RewardElement::context)
            .Field("vfx", &RewardElement::vfx);
    }

    void SetContent(const RewardEvent& e);
    // From nothing to `scaleTarget` with an overshoot, on real time.
    void Show(engine::Vector3 scaleTarget, float time);
    void DoVfx();
};

class RewardUI : public Singleton<RewardUI> {
public:
    static constexpr float kStage1Time = 3.25f;

    engine::Event<> OnRewardClaimed;
    // The chest stage has closed and the screen moves on to its reward list.
    engine::Event<> OnStage2Ended;

    engine::Ref<engine::Text> topText;
    engine::Ref<RewardStage1> stage1;
    engine::Ref<engine::Text> levelText;
    engine::Ref<RewardStage2> stage2;
    engine::Ref<engine::Transform> content;
    engine::Ref<engine::GameObject> multiplerSliderParent;
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<engine::GameObject> adrewardButton, claimButton;
    engine::Ref<engine::Transform> moneySpawnPoint;
    engine::Ref<engine::Text> moneyRewardText;
    engine::Ref<RewardUIMoneySlider> rewardUIMoneySlider;
    float selectedMultiplier = 1;
    engine::Ref<UIViewer> viewer;
    std::shared_ptr<const engine::Prefab> elementPrefab;
    std::vector<engine::Ref<RewardElement>> elements;

    static void Describe(engine::TypeBuilder<RewardUI>& t);

    bool IsOpen() const { return open_; }
    int Level() const;
    int RewardMoney() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void RewardEvent(const std::vector<RewardSystem::RewardEvent>& list);
    void FillRewardElementsList(const std::vector<RewardSystem::RewardEvent>& list);
    void Show();
    void Stage1Start();
    void Stage2Start();
    void Stage2End();
    void Stage3Start();
    void Hide();
    void Claim(bool isRewarded);
    void OnClickClaim() { Claim(false); }
    void OnClickAdReward();
    void OnRewarded(AdType type, const Monetization::AdValues& values);
    void MultiplierChangedEvent(float multiplier);

private:
    engine::Routine ShowScrollList();
    engine::Routine AfterStage1();
    bool open_ = false;
};

}  // namespace RewardSystem::UI
