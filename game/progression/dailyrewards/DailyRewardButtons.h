/*
 * Puts buttons for different kinds of reward behind one interface, IDailyReward. UIDailyRewardBase
 * holds the shared fields, state and events and does the common work; UIDailyRewardBaseOf adds a
 * cast to the concrete reward type and passes it to OnRewardSet, where a kind fills in its own
 * texts. A button means nothing until Init has run: before that its set and day are 0 and it has
 * no reward.
 */
#pragma once
// The day buttons of the daily reward panel: label, icon and state (claimed, claimable, not
// claimable yet) of one day; the amount kind shows the currency amount, the skin kind the
// skin's name or its currency fallback.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/progression/dailyrewards/DailyRewardData.h"

namespace VurnGames::Internal::Orvane {

// Init ties a button to one reward, set and day, ReInit repeats that with the stored values, and
// Claim takes the reward. Claimed passes the reward to listeners, while Updated fires at the end
// of every refresh.
class IDailyReward {
public:
    virtual ~IDailyReward() = default;
    virtual int Set() const = 0;
    virtual int Day() const = 0;
    virtual DailyRewardData* RewardData() const = 0;
    virtual bool IsClaimed() const = 0;
    virtual bool IsClaimable() const = 0;
    virtual bool CanBeDoubled() const = 0;
    virtual engine::Event<DailyRewardData*>& Claimed() = 0;
    virtual engine::Event<>& Updated() = 0;
    virtual void Init(DailyRewardData* rewardData, int set, int day) = 0;
    virtual void ReInit() = 0;
    virtual void Claim(bool isDoubled) = 0;
};

// Replaces the default label for one day. In the format, {0} stands for the day number: day 7 with
// "Bonus {0}" reads "Bonus 7".
struct DayTextFormatData {
    int day = 0;
    std::string format;
    static void Describe(engine::TypeBuilder<DayTextFormatData>& t) {
        t.Field("day", &DayTextFormatData::day).Field("format", &DayTextFormatData::format);
    }
};

class UIDailyRewardBase : public engine::Component, public IDailyReward {
public:
    // Runtime state, so it is left out of DescribeBase. Refresh makes it true only for today's
    // unclaimed reward.
    bool Interactable = false;
    engine::Ref<engine::Animator> buttonAnim;
    engine::Ref<engine::Image> background;
    std::vector<engine::Ref<engine::Text>> dayTexts;
    std::string dayTextFormat = "Day {0}";
    std::vector<DayTextFormatData> dayTextFormats;
    std::vector<engine::Ref<engine::Image>> icons;
    // Switched as a pair: showing one hides the other.
    engine::Ref<engine::GameObject> visibleContent, hiddenContent;
    // The not-claimed colour covers today and earlier days left unclaimed; the not-claimable
    // colour is for later days.
    engine::Color claimedColor = engine::Color::White(), notClaimedColor = engine::Color::White(),
                  notClaimableColor = engine::Color::White();
    // An empty path leaves the background's current sprite in place.
    engine::AssetPath notClaimableSprite, claimedSprite;
    // These fire each time a state is applied, on enabling and on refresh, not just when it
    // changes, so bound calls must bear repeats. A past day left unclaimed also fires
    // onNotClaimable.
    std::vector<engine::BoundCall> onEnabled, onClaimed, onClaimable, onNotClaimable;

    // A template because each concrete kind has its own TypeBuilder. A new kind must call this
    // from its Describe, or the shared fields are not registered for it.
    template <typename T>
    static void DescribeBase(engine::TypeBuilder<T>& t) {
        t.Field("buttonAnim", &UIDailyRewardBase::buttonAnim)
            .Field("background", &UIDailyRewardBase::background)
            .Field("dayTexts", &UIDailyRewardBase::dayTexts)
            .Field("dayTextFormat", &UIDailyRewardBase::dayTextFormat)
            .Field("dayTextFormats", &UIDailyRewardBase::dayTextFormats)
            .Field("icons", &UIDailyRewardBase::icons)
            .Field("visibleContent", &UIDailyRewardBase::visibleContent)
            .Field("hiddenContent", &UIDailyRewardBase::hiddenContent)
            .Field("claimedColor", &UIDailyRewardBase::claimedColor)
            .Field("notClaimedColor", &UIDailyRewardBase::notClaimedColor)
            .Field("notClaimableColor", &UIDailyRewardBase::notClaimableColor)
            .Field("notClaimableSprite", &UIDailyRewardBase::notClaimableSprite)
            .Field("claimedSprite", &UIDailyRewardBase::claimedSprite)
            .Field("onEnabled", &UIDailyRewardBase::onEnabled)
            .Field("onClaimed", &UIDailyRewardBase::onClaimed)
            .Field("onClaimable", &UIDailyRewardBase::onClaimable)
            .Field("onNotClaimable", &UIDailyRewardBase::onNotClaimable);
    }

    int Set() const override { return set_; }
    int Day() const override { return day_; }
    // Null before Init or when Init was given no reward, so callers check it.
    DailyRewardData* RewardData() const override { return reward_.Get(); }
    bool IsClaimed() const override;
    // Interactable is only as fresh as the last Refresh, so the manager is asked about the claim
    // as well.
    bool IsClaimable() const override { return !IsClaimed() && Interactable; }
    bool CanBeDoubled() const override;
    engine::Event<DailyRewardData*>& Claimed() override { return claimed_; }
    engine::Event<>& Updated() override { return updated_; }
    void Init(DailyRewardData* rewardData, int set, int day) override;
    void ReInit() override { Init(RewardData(), Set(), Day()); }
    void Claim(bool isDoubled) override;

    void OnDestroy() override;
    void OnEnable() override;
    // The day passed in is ignored; Refresh reads the current one from the manager.
    virtual void DailyRewardsManagerOnCurrentDailyRewardDayToClaimChanged(int day);
    virtual void SetReward(DailyRewardData* rewardData);
    virtual void SetDay(int day);
    const DayTextFormatData* GetDayFormat(int day) const;
    virtual void Refresh();
    virtual void SetInteractable(bool value);

private:
    void ShowContent(bool content);
    void StateClaimed();
    void StateClaimable();
    void StateNotClaimable();
    static void Raise(const std::vector<engine::BoundCall>& calls);

    // Together these key the lookups of claims, icons and amounts.
    int set_ = 0, day_ = 0;
    engine::Ref<DailyRewardData> reward_;
    engine::Event<DailyRewardData*> claimed_;
    engine::Event<> updated_;
    // Zero means not subscribed.
    engine::SubscriptionId dayChangedSubscription_ = 0;
};

// A button for one kind of reward: after the base, the reward is handed over as that kind.
template <typename T>
class UIDailyRewardBaseOf : public UIDailyRewardBase {
public:
    void SetReward(DailyRewardData* rewardData) override {
        UIDailyRewardBase::SetReward(rewardData);
        // A null reward or one of another kind fails the cast; the base has then stored it, but
        // the kind's own texts keep their old content.
        if (auto* typed = dynamic_cast<T*>(rewardData)) OnRewardSet(typed);
    }

protected:
    virtual void OnRewardSet(T*) {}
};

// Needs nothing beyond the label, icon and states of the base.
class UIDailyRewardDefault : public UIDailyRewardBase {
public:
    static void Describe(engine::TypeBuilder<UIDailyRewardDefault>& t) { DescribeBase(t); }
};

class UIDailyRewardWithAmount : public UIDailyRewardBaseOf<DailyRewardDataWithAmount> {
public:
    // Every listed text gets the same amount.
    std::vector<engine::Ref<engine::Text>> rewardAmountTexts;

    static void Describe(engine::TypeBuilder<UIDailyRewardWithAmount>& t) {
        DescribeBase(t);
        t.Field("rewardAmountTexts", &UIDailyRewardWithAmount::rewardAmountTexts);
    }

protected:
    void OnRewardSet(DailyRewardDataWithAmount* data) override;
};

// Overrides Init and OnDestroy as well, because it holds a second subscription, to asset unlocks,
// beside the base's day change.
class UIDailyRewardUnlockableAsset : public UIDailyRewardBaseOf<DailyRewardUnlockableAsset> {
public:
    std::vector<engine::Ref<engine::Text>> skinNameTexts;
    // Shown in place of the skin names when the reward falls back to currency.
    engine::Ref<engine::Text> fallbackCurrencyRewardAmountText;

    static void Describe(engine::TypeBuilder<UIDailyRewardUnlockableAsset>& t) {
        DescribeBase(t);
        t.Field("skinNameTexts", &UIDailyRewardUnlockableAsset::skinNameTexts)
            .Field("fallbackCurrencyRewardAmountText", &UIDailyRewardUnlockableAsset::fallbackCurrencyRewardAmountText);
    }

    void Init(DailyRewardData* rewardData, int set, int day) override;
    void OnDestroy() override;
    void DailyRewardUnlockableAssetOnAssetUnlocked(DailyRewardUnlockableAsset::Position position,
                                                   engine::UnlockableAsset& skin);

protected:
    void OnRewardSet(DailyRewardUnlockableAsset* data) override;

private:
    engine::SubscriptionId assetUnlockedSubscription_ = 0;
};

}  // namespace VurnGames::Internal::Orvane
