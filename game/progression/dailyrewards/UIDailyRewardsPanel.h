#pragma once
// The daily reward panel: the current set as one button per day (the last day apart), the
// claim button and the double claim after a video. It opens by itself when a reward is
// claimable (DailyRewardsUI) and closes with its hide animation after a claim.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/progression/dailyrewards/DailyRewardButtons.h"

namespace VurnGames::Internal::Orvane {

class UIDailyRewardsPanel : public engine::Component {
public:
    static constexpr const char* kNotClaimedValue = "DailyRewards/NotClaimedRewards";
    static constexpr const char* kPanelOpenedSignal = "DailyRewards/PanelOpened";
    static constexpr const char* kPanelClosedSignal = "DailyRewards/PanelClosed";
    static constexpr const char* kClaimSound = "OrderComplete";

    std::vector<engine::Ref<UIDailyRewardBase>> _buttons;
    float _openedDuration = 0;
    bool _initialized = false;
    engine::Ref<engine::Transform> rewardButtonsRoot, lastDayRewardButtonRoot;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::CanvasGroup> doubleClaimButtonCanvasGroup;
    // Names of the shared values and signals of the meta library's store.
    std::string notClaimedRewards = kNotClaimedValue;
    std::string currentRewards = "DailyRewards/CurrentRewards";
    std::string onCurrentRewardsStateChanged = "DailyRewards/StateChanged";
    std::string onPanelOpened = kPanelOpenedSignal, onPanelClosed = kPanelClosedSignal;

    static void Describe(engine::TypeBuilder<UIDailyRewardsPanel>& t) {
        t.Field("rewardButtonsRoot", &UIDailyRewardsPanel::rewardButtonsRoot)
            .Field("lastDayRewardButtonRoot", &UIDailyRewardsPanel::lastDayRewardButtonRoot)
            .Field("animator", &UIDailyRewardsPanel::animator)
            .Field("scrollRect", &UIDailyRewardsPanel::scrollRect)
            .Field("claimButton", &UIDailyRewardsPanel::claimButton)
            .Field("doubleClaimButtonCanvasGroup", &UIDailyRewardsPanel::doubleClaimButtonCanvasGroup)
            .Field("notClaimedRewards", &UIDailyRewardsPanel::notClaimedRewards)
            .Field("currentRewards", &UIDailyRewardsPanel::currentRewards)
            .Field("onCurrentRewardsStateChanged", &UIDailyRewardsPanel::onCurrentRewardsStateChanged)
            .Field("onPanelOpened", &UIDailyRewardsPanel::onPanelOpened)
            .Field("onPanelClosed", &UIDailyRewardsPanel::onPanelClosed);
        t.Method("OnCurrentRewardsStateChanged", &UIDailyRewardsPanel::OnCurrentRewardsStateChanged)
            .Method("OnDoubleClaimButtonRewarded", &UIDailyRewardsPanel::OnDoubleClaimButtonRewarded)
            .Method("OnPopoutAnimationOver", &UIDailyRewardsPanel::OnPopoutAnimationOver)
            .Method("OnClaimedButtonClicked", &UIDailyRewardsPanel::OnClaimedButtonClicked)
            .Method("OnDoubleClaimButtonClicked", &UIDailyRewardsPanel::OnDoubleClaimButtonClicked)
            .Method("Close", &UIDailyRewardsPanel::Close);
    }

    static UIDailyRewardsPanel* Instance() { return instance_.Get(); }
    // The claimable button, or null (also below the start level).
    IDailyReward* CurrentReward() const;

    void Init();
    void CheckForReward();
    void Refresh(DailyRewardsSet* set);
    void OnCurrentRewardsStateChanged();
    void RefreshNotClaimedRewards();
    void Close();
    void OnClaimedButtonClicked();
    void OnDoubleClaimButtonRewarded();
    // The double-claim button: asks the ad manager for the daily reward video.
    void OnDoubleClaimButtonClicked();
    void OnPopoutAnimationOver();
    void OnRewardClaimed(DailyRewardData* rewardData);
    engine::Routine ScrollToReward();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ClaimCurrent(bool doubled);
    engine::SubscriptionId setSubscription_ = 0, stateSubscription_ = 0;
    static inline engine::Ref<UIDailyRewardsPanel> instance_;
};

}  // namespace VurnGames::Internal::Orvane

// Opens the daily reward panel 6 s into the map and 1 s after each level-up reward claim.
class DailyRewardsUI : public Singleton<DailyRewardsUI> {
public:
    static constexpr float kStartDelay = 6.0f;
    static constexpr float kLevelUpDelay = 1.0f;

    engine::Ref<VurnGames::Internal::Orvane::UIDailyRewardsPanel> uIDailyRewardsPanel;

    static void Describe(engine::TypeBuilder<DailyRewardsUI>& t) {
        t.Field("uIDailyRewardsPanel", &DailyRewardsUI::uIDailyRewardsPanel);
        t.Method("CheckDailyReward", &DailyRewardsUI::CheckDailyReward);
    }

    void CheckLevelUp();
    void CheckDailyReward();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CheckForReward();
};
