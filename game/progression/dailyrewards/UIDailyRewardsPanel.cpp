/*
 * Shows the current reward set as buttons and turns a claim click, or a finished video, into a
 * claim on the first claimable button. Init subscribes to the shared store, and a new set or state
 * change there runs Refresh, which rebuilds the button list that the other methods search.
 * RefreshNotClaimedRewards then publishes the claimable count and updates the two claim buttons.
 * DailyRewardsUI, at the end, decides when to look for a reward, after a start delay, after a
 * level-up claim or on request through GameplayLinks, and CheckForReward activates the panel if it
 * finds one.
 */
#include "game/progression/dailyrewards/UIDailyRewardsPanel.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdManager.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Timer.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/progression/dailyrewards/DailyRewardsManager.h"
#include "game/progression/rewards/RewardElement.h"

namespace VurnGames::Internal::Orvane {

TY_REGISTER(UIDailyRewardsPanel);

namespace {
// The meta library's scroll-to-centre: the child's middle at the viewport's middle, kept
// within the scroll range.
void ScrollToCenter(engine::ScrollRect& scroll, engine::Transform* child) {
    engine::Transform* content = scroll.content.Get();
    engine::Transform* view = scroll.viewRect();
    if (!content || !child || !view) return;
    // The content is refreshed before it is measured, because its buttons may have been created
    // moments earlier.
    engine::ui::Refresh(content);
    // Both centres in the viewport's space: the content moves by their difference.
    const engine::Vector2 middle = scroll.ViewBounds().center();
    // The child's centre goes from its own space to world space and then into the viewport's, so
    // scale and nesting between the two are accounted for.
    const engine::Vector2 centre(view->InverseTransformPoint(child->TransformPoint(engine::Vector3(engine::ui::LocalRect(child).center(), 0))));
    engine::Vector2 at = scroll.contentPosition();
    // With the viewport middle at x = 0 and the child's centre at x = 120, the content moves by
    // -120, which brings the child to the middle.
    if (scroll.horizontal) at.x += middle.x - centre.x;
    if (scroll.vertical) at.y += middle.y - centre.y;
    scroll.SetContentPosition(at);
    // Centring a first or last child can push the content past its end, so the normalized position
    // is read back and cut to 0..1.
    engine::Vector2 n = scroll.normalizedPosition();
    scroll.SetNormalizedPosition({std::clamp(n.x, 0.0f, 1.0f), std::clamp(n.y, 0.0f, 1.0f)});
}
}  // namespace

// Returns the first claimable button in day order. The pointer belongs to a button that the next
// Refresh destroys, so look it up again rather than keep it.
IDailyReward* UIDailyRewardsPanel::CurrentReward() const {
    const DailyRewardsManager* m = DailyRewardsManager::Instance();
    if (!m || !m->IsEnabled()) return nullptr;
    for (const auto& ref : _buttons)
        if (UIDailyRewardBase* b = ref.Get(); b && b->IsClaimable()) return b;
    return nullptr;
}

void UIDailyRewardsPanel::Awake() {
    if (engine::Button* b = claimButton.Get())
        b->onClick.Subscribe(this, [this] { OnClaimedButtonClicked(); });
}

void UIDailyRewardsPanel::Start() {
    // The ad manager is built after the panel in the map scenes, so its award is bound here.
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnDailyRewardAwarded.Subscribe(this, &UIDailyRewardsPanel::OnDoubleClaimButtonRewarded);
}

// Only starts the video; the claim itself waits for OnDailyRewardAwarded, so a video without an
// award claims nothing.
void UIDailyRewardsPanel::OnDoubleClaimButtonClicked() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->ShowDailyRewardAd();
}

// Can run before the panel is ever shown, from CheckForReward, or else from OnEnable. _initialized
// keeps those two callers from running it twice.
void UIDailyRewardsPanel::Init() {
    instance_ = this;
    _buttons.clear();
    engine::SharedValues& shared = engine::Platform().meta().shared();
    auto& value = shared.Value<engine::Ref<DailyRewardsSet>>(currentRewards);
    // A non-zero id means the subscription exists, so a repeated Init does not add a second
    // handler.
    if (!setSubscription_)
        setSubscription_ = value.changed.Subscribe(this, [this](const engine::Ref<DailyRewardsSet>& set) { Refresh(set.Get()); });
    if (!stateSubscription_)
        stateSubscription_ = shared.Signal(onCurrentRewardsStateChanged).Subscribe(this, [this] { OnCurrentRewardsStateChanged(); });
    // Builds the buttons from the value already in the store, without waiting for the next change.
    OnCurrentRewardsStateChanged();
    _initialized = true;
}

// The panel may still be inactive here, so Init has to build the buttons first; with an empty list
// CurrentReward would find nothing and the panel would stay closed.
void UIDailyRewardsPanel::CheckForReward() {
    if (!_initialized) Init();
    if (CurrentReward() && !gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void UIDailyRewardsPanel::OnCurrentRewardsStateChanged() {
    const auto& value = engine::Platform().meta().shared().Value<engine::Ref<DailyRewardsSet>>(currentRewards);
    Refresh(value.Get().Get());
}

// Rebuilds from nothing on each call. A null set or a missing manager leaves both roots empty, and
// the closing recount then publishes 0.
void UIDailyRewardsPanel::Refresh(DailyRewardsSet* set) {
    for (const auto& root : {rewardButtonsRoot, lastDayRewardButtonRoot})
        if (engine::Transform* t = root.Get()) {
            const std::vector<engine::Transform*> children = t->children();  // a destroy may edit the list
            for (engine::Transform* child : children) engine::Destroy(child->gameObject());
        }
    _buttons.clear();
    const DailyRewardsManager* m = DailyRewardsManager::Instance();
    if (set && m) {
        // Past the last set the number stays at the last one: week 5 with 3 sets gives 3, while
        // week 2 gives 2.
        const int setNumber = std::min(m->CurrentDailyRewardsWeek(), static_cast<int>(m->RewardsSets().size()));
        const auto& rewards = set->Rewards();
        for (size_t i = 0; i < rewards.size(); ++i) {
            DailyRewardData* reward = rewards[i].Get();
            if (!reward) continue;
            // The last entry goes to its own root: with 7 rewards, i = 6 is placed there and 0 to
            // 5 share the other. A null entry is skipped but still uses up its day number, so
            // later days keep theirs.
            engine::Transform* parent = (i + 1 == rewards.size() ? lastDayRewardButtonRoot : rewardButtonsRoot).Get();
            auto* button = dynamic_cast<UIDailyRewardBase*>(reward->CreatePanelButton(setNumber, static_cast<int>(i) + 1, parent));
            if (!button) continue;
            // Both button events lead to a recount, so the published number and the claim buttons
            // follow a claim or a button's own update.
            button->Claimed().Subscribe(this, &UIDailyRewardsPanel::OnRewardClaimed);
            button->Updated().Subscribe(this, &UIDailyRewardsPanel::RefreshNotClaimedRewards);
            _buttons.emplace_back(button);
        }
    }
    RefreshNotClaimedRewards();
}

// Must run after any change to the buttons, since nothing else here writes the published count or
// the claim button's state.
void UIDailyRewardsPanel::RefreshNotClaimedRewards() {
    int claimable = 0;
    for (const auto& ref : _buttons)
        if (UIDailyRewardBase* b = ref.Get(); b && b->IsClaimable()) ++claimable;
    engine::Platform().meta().shared().Int(notClaimedRewards).Set(claimable);
    if (engine::Button* b = claimButton.Get()) b->interactable = claimable > 0;
    const IDailyReward* current = CurrentReward();
    if (engine::CanvasGroup* g = doubleClaimButtonCanvasGroup.Get()) {
        const bool doubled = current && current->CanBeDoubled();
        // Hidden only when the current reward cannot be doubled. With no current reward the button
        // stays visible, but at half alpha and not clickable.
        g->gameObject()->SetActive(!current || current->CanBeDoubled());
        g->interactable = doubled;
        g->SetAlpha(doubled ? 1.0f : 0.5f);
    }
}

void UIDailyRewardsPanel::OnEnable() {
    const DailyRewardsManager* m = DailyRewardsManager::Instance();
    if (!m || !m->Config().Enabled()) {
        gameObject()->SetActive(false);
        return;
    }
    // Covers a panel activated by something other than CheckForReward.
    if (!_initialized) Init();
    RefreshNotClaimedRewards();
    engine::Platform().meta().shared().Signal(onPanelOpened).Raise();
    // Close reports this as the time spent, so it restarts at every opening.
    _openedDuration = 0;
    engine::Platform().analytics().Design("DailyRewards:Opened", 0);
    StartRoutine(ScrollToReward());
    engine::Platform().meta().PackageSuggested(PackageInfo_DailyRewards::Id, true);
}

// Waits for the end of the frame so that buttons created during this opening are in place before
// they are measured. The reward is looked up after the wait because the list may have been rebuilt
// meanwhile.
engine::Routine UIDailyRewardsPanel::ScrollToReward() {
    co_await engine::WaitForEndOfFrame{};
    auto* current = dynamic_cast<UIDailyRewardBase*>(CurrentReward());
    if (engine::ScrollRect* scroll = scrollRect.Get(); scroll && current) ScrollToCenter(*scroll, current->transform());
}

// Unscaled time keeps counting if the game's time scale is lowered or set to zero while the panel
// is open.
void UIDailyRewardsPanel::Update() { _openedDuration += engine::Time::unscaledDeltaTime(); }

// Shared end of both claim paths. The reward is looked up at this moment, so after a video it is
// whatever is claimable then, not what was shown when the button was pressed.
void UIDailyRewardsPanel::ClaimCurrent(bool doubled) {
    engine::Platform().meta().PackageTriggered(PackageInfo_DailyRewards::Id);
    if (IDailyReward* current = CurrentReward()) current->Claim(doubled);
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem(kClaimSound)) item->Play();
    Close();
}

void UIDailyRewardsPanel::OnClaimedButtonClicked() { ClaimCurrent(false); }
void UIDailyRewardsPanel::OnDoubleClaimButtonRewarded() { ClaimCurrent(true); }

// With an animator the object stays active until OnPopoutAnimationOver is called, which Describe
// registers by name; a hide animation that never leads there leaves the panel open.
void UIDailyRewardsPanel::Close() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger("Hide");
    else OnPopoutAnimationOver();  // nothing to play: close at once
    engine::Platform().analytics().Design("DailyRewards:TimeSpent", _openedDuration);
}

void UIDailyRewardsPanel::OnPopoutAnimationOver() { gameObject()->SetActive(false); }

void UIDailyRewardsPanel::OnRewardClaimed(DailyRewardData*) { RefreshNotClaimedRewards(); }

void UIDailyRewardsPanel::OnDisable() {
    engine::Platform().analytics().Design("DailyRewards:Closed", 0);
    engine::Platform().meta().shared().Signal(onPanelClosed).Raise();
}

// The store and the ad manager hold handlers that capture this panel, so each one is removed here.
void UIDailyRewardsPanel::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnDailyRewardAwarded.UnsubscribeAll(this);
    // The store outlives the map: no later change may reach this panel.
    engine::SharedValues& shared = engine::Platform().meta().shared();
    if (setSubscription_) shared.Value<engine::Ref<DailyRewardsSet>>(currentRewards).changed.Unsubscribe(setSubscription_);
    if (stateSubscription_) shared.Signal(onCurrentRewardsStateChanged).Unsubscribe(stateSubscription_);
    setSubscription_ = stateSubscription_ = 0;
    // A newer panel may already have taken the slot in its Init, and it must not be cleared by the
    // old one.
    if (instance_.Get() == this) instance_.Reset();
}

}  // namespace VurnGames::Internal::Orvane

TY_REGISTER(DailyRewardsUI);

void DailyRewardsUI::Awake() {
    GameplayLinks::Get().DailyRewardCheck.Bind(this, [this] { CheckDailyReward(); });
}

// Without a game manager or its timer no start check is scheduled; the level-up and link paths
// need their own sources.
void DailyRewardsUI::Start() {
    if (auto* reward = RewardSystem::UI::RewardUI::Instance())
        reward->OnRewardClaimed.Subscribe(this, &DailyRewardsUI::CheckLevelUp);
    if (GameManager* gm = GameManager::Instance(); gm && gm->Timer())
        gm->Timer()->Add(this, [this] { CheckForReward(); }, kStartDelay);
}

// The delayed call goes through the panel's own check, so a level-up with nothing to claim opens
// nothing.
void DailyRewardsUI::CheckLevelUp() {
    if (GameManager* gm = GameManager::Instance(); gm && gm->Timer())
        gm->Timer()->Add(this, [this] { CheckForReward(); }, kLevelUpDelay);
}

void DailyRewardsUI::CheckDailyReward() { CheckForReward(); }

void DailyRewardsUI::CheckForReward() {
    if (auto* panel = uIDailyRewardsPanel.Get()) panel->CheckForReward();
}

void DailyRewardsUI::OnDestroy() {
    if (auto* reward = RewardSystem::UI::RewardUI::Instance()) reward->OnRewardClaimed.UnsubscribeAll(this);
    // This override replaces the base method, so the singleton's own cleanup has to be called
    // explicitly.
    Singleton<DailyRewardsUI>::OnDestroy();
}
