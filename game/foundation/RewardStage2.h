#pragma once
// The chest reveal: a closed chest rises and settles, a tap hint fades in, and each tap opens
// the chest (first tap), shoots the next reward card out to its place and hides the one shown
// before; the tap after the last card closes the stage. Runs on real time.
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/progression/rewards/RewardElement.h"

class RewardStage2 : public engine::Component {
public:
    using RewardElement = RewardSystem::UI::RewardElement;

    engine::Ref<engine::CanvasGroup> general;
    engine::Ref<engine::Button> bgButton;
    engine::Ref<RewardSystem::UI::RewardUI> rewardUI;
    engine::Ref<engine::Transform> chest;
    engine::Ref<engine::Image> chestOpened;
    engine::Ref<engine::Image> chestClosed;
    engine::Ref<engine::CanvasGroup> chestCanvasGroup;
    engine::Ref<engine::CanvasGroup> tapToOpen;
    engine::Ref<engine::GameObject> chestEffect;
    engine::Ref<engine::ParticleSystem> chestConfetti;
    engine::Ref<engine::Transform> rewardElementTargetPoint;

    template <typename T>
    static void DescribeStage(engine::TypeBuilder<T>& t) {
        t.Field("general", &RewardStage2::general);
        t.Field("bgButton", &RewardStage2::bgButton);
        t.Field("rewardUI", &RewardStage2::rewardUI);
        t.Field("chest", &RewardStage2::chest);
        t.Field("chestOpened", &RewardStage2::chestOpened);
        t.Field("chestClosed", &RewardStage2::chestClosed);
        t.Field("chestCanvasGroup", &RewardStage2::chestCanvasGroup);
        t.Field("tapToOpen", &RewardStage2::tapToOpen);
        t.Field("chestEffect", &RewardStage2::chestEffect);
        t.Field("chestConfetti", &RewardStage2::chestConfetti);
        t.Field("rewardElementTargetPoint", &RewardStage2::rewardElementTargetPoint);
        t.Method("OnClickChest", &RewardStage2::OnClickChest);
    }
    static void Describe(engine::TypeBuilder<RewardStage2>& t) { DescribeStage(t); }

    // The cards are copied; the caller keeps its list.
    void StartAnim(const std::vector<RewardElement*>& cards);
    void OnClickChest();
    // The closing; the order reward stage has its own.
    virtual void Hide();

    size_t CardsLeft() const { return elements.size(); }
    engine::Transform* LatestElement() const { return latestElement.Get(); }
    bool AcceptsTaps() const;

protected:
    // The base closing's reset, for stages that close their own way.
    void ResetChest();

private:
    void SetTaps(bool on);
    void Reveal(RewardElement* card);

    std::vector<engine::Ref<RewardElement>> elements;
    engine::Ref<engine::Transform> latestElement;
};
