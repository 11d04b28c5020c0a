#pragma once
// The day cycle: a day lasts until its required daily tasks are done; then the day reward is
// paid, the night plays, the counters move on and every OnNextDay listener prepares the new day.
#include <memory>
#include <string>

#include "game/ads/AdManager.h"
#include "game/foundation/Singleton.h"
#include "game/progression/days/DayManager_Data.h"

namespace DaySystem {

class DayUI;
class DayCompletedUI;

class DayManager : public Singleton<DayManager> {
public:
    // Raised when the day intro ends (the player is released).
    engine::Event<> OnDayStarted;
    // Raised once per finished day, at the next-day moment.
    engine::Event<> OnNextDay;

    std::string id = "DayManager";
    engine::Ref<DayUI> ui;
    engine::Ref<DayCompletedUI> completedUI;
    std::shared_ptr<DayManager_Data> data;
    int refreshDay = 3;
    bool nextDay = false;     // a debug day change is pending
    bool IsNextDay = false;   // a change of day is in progress
    float nightDelay = 0.5f;        // seconds from the claim to the night
    float rewardedNightDelay = 1.0f;  // the same after the rewarded claim

    static void Describe(engine::TypeBuilder<DayManager>& t) {
        t.Field("id", &DayManager::id);
        t.Field("nightDelay", &DayManager::nightDelay);
        t.Method("DayCompleted", &DayManager::DayCompleted);
        t.Method("NextDay", &DayManager::NextDay);
        t.Method("NextDayForConsole", &DayManager::NextDayForConsole);
        t.Method("ClaimPlain", &DayManager::ClaimPlain);
        t.Method("ClaimAd", &DayManager::ClaimAd);
        t.Method("ShowCompletedUI", &DayManager::ShowCompletedUI);
        t.Method("ShowView", &DayManager::ShowView);
        t.Method("HideView", &DayManager::HideView);
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    int CurrentDay() const { return data ? data->Day() : 1; }
    int TempDay() const { return data ? data->TempDay() : 1; }
    // The slot after `slot`: slot + 1, wrapping above refreshDay to refreshDay - 2.
    static int NextSlot(int slot, int refreshDay);

    void StartDay();
    void DayCompleted();
    void Claim(bool adReward);
    void ClaimPlain() { Claim(false); }
    void ClaimAd() { Claim(true); }
    void OnExtraReward(AdType adType, const Monetization::AdValues& values);
    void NextDay();
    void NextDayForConsole();
    void ShowCompletedUI();
    void TaskUpdateEvent();
    void ShowView();
    void HideView();

    // True from the day end until the next-day moment.
    bool DayEndPending() const { return dayEndPending_; }

protected:
    void OnDestroy() override;

private:
    void EndDay(int money, float delay);
    void FinishDay();
    void MoveBar(float to);
    void SendForestStarted();

    // Runs the next-day step that a night save left undone.
    void ResumeNight();
    bool nightPending_ = false;
    bool wrapPending_ = false;
    bool dayEndPending_ = false;
    bool dayStarted_ = false;
};

}  // namespace DaySystem
