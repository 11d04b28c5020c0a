/*
 * Runs the cycle of a day: start, task progress, payment at the end, night, next day. StartDay
 * hands over the controls after the intro; finished tasks or a claim lead to EndDay, which pays,
 * advances the saved counters and waits before FinishDay and NextDay. dayEndPending_ is set in
 * EndDay and cleared in NextDay, so a day is paid once however many claims arrive in between. The
 * saved record has a running day and a slot, TempDay, that wraps back near refreshDay, and its
 * completed flag lets a load during the night pick up the step still to run.
 */
#include "game/progression/days/DayManager.h"

#include "engine/core/Input.h"
#include "engine/platform/Platform.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/progression/days/DayCompletedUI.h"
#include "game/progression/days/DayUI.h"
#include "game/progression/tasks/TaskManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/MagnetStackPositionController.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/ui/UpgradePanel.h"

TY_REGISTER(DaySystem::DayManager);

namespace DaySystem {

namespace {
GameConfig* Config() {
    DataManager* dm = DataManager::Instance();
    return dm ? dm->Config() : nullptr;
}
}  // namespace

// Past refreshDay the slot falls back two below it, so the last three slots repeat: with
// refreshDay 10, slot 9 gives 10 and slot 10 gives 8.
int DayManager::NextSlot(int slot, int refreshDay) {
    const int next = slot + 1;
    return next > refreshDay ? refreshDay - 2 : next;
}

void DayManager::Awake() {
    DataManager* dm = DataManager::Instance();
    data = dm ? dm->GetData<DayManager_Data>(id) : nullptr;
    // From here on data is never null, and the other methods use it without a check.
    if (!data) data = std::make_shared<DayManager_Data>(id);
    if (GameConfig* c = Config()) refreshDay = c->RefreshDay;
    IsNextDay = true;
    if (auto* e = engine::Engine::TryCurrent()) {
        if (auto* u = e->FindObjectOfType<DayUI>(true)) ui = engine::Ref<DayUI>(u);
        if (auto* c = e->FindObjectOfType<DayCompletedUI>(true)) completedUI = engine::Ref<DayCompletedUI>(c);
    }
    // A save taken during the night (after the day end, before the next-day step) comes back with
    // that step still to run: the record says so, or an old save holds the unwrapped slot. The slot
    // is wrapped now, before the forests read it; the rest runs when the day starts.
    nightPending_ = data->IsCompleted() || data->TempDay() > refreshDay;
    // Must be noted before the slot is changed below: afterwards NextDay no longer sees an overrun
    // and would not reset the forests.
    wrapPending_ = data->TempDay() > refreshDay;
    // With refreshDay 10 a saved 11 becomes 8. The floor of 1 matters for a refreshDay of 2 or
    // less.
    if (wrapPending_) data->SetTempDay(std::max(1, refreshDay - 2));
    if (data->TempDay() < 1) data->SetTempDay(1);
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, [this](AdType t, const Monetization::AdValues& v) { OnExtraReward(t, v); });
}

void DayManager::Start() {
    if (DayUI* u = ui.Get()) u->SetDay(CurrentDay());
    if (auto* tasks = TaskSystem::TaskManager::Instance()) {
        // A total of zero would divide by zero, so the bar is left alone until there are tasks.
        if (tasks->TotalProcess() > 0)
            MoveBar(static_cast<float>(tasks->ProcessCount()) / static_cast<float>(tasks->TotalProcess()));
        tasks->OnTaskUpdated.Subscribe(this, [this] { TaskUpdateEvent(); });
        tasks->OnDailyTaskCompleted.Subscribe(this, [this] { DayCompleted(); });
    }
}

void DayManager::Update() {
    // Developer key: end the day as if its tasks were done.
    if (engine::Input::GetKeyDown(engine::KeyCode::Space)) DayCompleted();
}

void DayManager::MoveBar(float to) {
    DayUI* u = ui.Get();
    if (!u) return;
    // The bar reads a share; SetBar takes whole numbers, so scale it.
    u->SetBar(static_cast<int>(to * 1000.0f + 0.5f), 1000);
}

void DayManager::TaskUpdateEvent() {
    auto* tasks = TaskSystem::TaskManager::Instance();
    if (!tasks || tasks->TotalProcess() <= 0) return;
    MoveBar(static_cast<float>(tasks->ProcessCount()) / static_cast<float>(tasks->TotalProcess()));
}

void DayManager::ShowView() {
    if (DayUI* u = ui.Get()) u->ShowView();
}

void DayManager::HideView() {
    if (DayUI* u = ui.Get()) u->HideView();
}

// Presents the reward without paying it; payment waits for a claim. The player is stopped here and
// released in StartDay's callback or elsewhere.
void DayManager::ShowCompletedUI() {
    if (DayUI* u = ui.Get()) u->HideNextDayButton();
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("Day")) item->Play();
    if (PlayerController* player = PlayerController::Instance()) player->Stop(true);
    GameConfig* c = Config();
    if (DayCompletedUI* screen = completedUI.Get())
        screen->Show(CurrentDay(), c ? c->RewardMoney : 0);
    else
        engine::Log::Warning("DayManager: no day-completed screen");
}

void DayManager::SendForestStarted() {
    const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
    // Map 2, day 5 and player level 7 give "Forest_Started:Map2_Forest5_Player_level:7"; the level
    // falls back to 1 without player stats.
    engine::Platform().analytics().Design("Forest_Started:Map" + std::to_string(ForestManager::MapIndex()) +
                                          "_Forest" + std::to_string(CurrentDay()) +
                                          "_Player_level:" + std::to_string(level));
}

void DayManager::OnDestroy() { Singleton<DayManager>::OnDestroy(); }

// Takes effect once per manager. An interrupted night is finished first, so OnNextDay is raised
// before OnDayStarted.
void DayManager::StartDay() {
    if (dayStarted_) return;
    dayStarted_ = true;
    if (nightPending_) ResumeNight();
    // The intro may outlast this manager, so the callback holds a Ref and does nothing once it is
    // gone.
    engine::Ref<DayManager> self(this);
    auto release = [self] {
        DayManager* days = self.Get();
        if (!days) return;
        if (PlayerController* player = PlayerController::Instance()) {
            player->Stop(false);
            player->Move(true);
        }
        days->IsNextDay = false;
        days->OnDayStarted.Raise();
        GameplayLinks::Get().OnDayStarted.Raise();
        // The first day has no NextDay before it to send the start event, so it is sent here, and
        // the cleared flag keeps it from being sent again.
        if (days->data->IsFirstDay()) {
            days->data->SetIsFirstDay(false);
            days->SendForestStarted();
        }
    };
    // The day intro: the camera glides in, then the player gets the controls.
    if (DayUI* u = ui.Get())
        u->StartDay(release);
    else
        release();
}

void DayManager::ResumeNight() {
    nightPending_ = false;
    engine::Log::Info("DayManager: the save was taken during the night; day {} begins now", CurrentDay());
    // Awake has already wrapped the slot, so NextDay will not do this reset itself.
    if (wrapPending_)
        if (ForestManager* forests = ForestManager::Instance()) forests->ResetForests();
    wrapPending_ = false;
    NextDay();
}

// Goes straight to the plain claim, so the day is paid and ended without the screen having to be
// open.
void DayManager::DayCompleted() {
    if (dayEndPending_) {
        engine::Log::Info("DayManager: the day already ended; completion ignored");
        return;
    }
    data->SetIsCompleted(true);
    Claim(false);
}

// The rewarded branch only asks for the video and leaves the screen up and the day open;
// OnExtraReward ends the day when the award arrives. The plain branch ends it now.
void DayManager::Claim(bool adReward) {
    if (adReward) {
        if (dayEndPending_) return;
        if (auto* ads = Monetization::AdManager::Instance())
            ads->ShowRewardedVideoAd(AdType::DAY_COMPLETED_EXTRA_REWARD, {2});
        else
            engine::Log::Warning("DayManager: no ad manager; rewarded claim ignored");
        return;
    }
    if (dayEndPending_) return;
    if (DayCompletedUI* screen = completedUI.Get()) screen->Hide();
    GameConfig* c = Config();
    EndDay(c ? c->RewardMoney * CurrentDay() : 0, nightDelay);
}

// The award can arrive after the day was ended another way, so dayEndPending_ is checked again.
// The value sent with the video is read as a check only; the payment uses its own factor of 2, so
// changing one does not change the other. At 100 per day, day 3 pays 600.
void DayManager::OnExtraReward(AdType adType, const Monetization::AdValues& values) {
    if (adType != AdType::DAY_COMPLETED_EXTRA_REWARD) return;
    if (dayEndPending_) return;
    auto factor = Monetization::AdNumber(values, 0);
    if (!factor) {
        engine::Log::Warning("DayManager: day reward video without its factor; ignored");
        return;
    }
    if (DayCompletedUI* screen = completedUI.Get()) screen->Hide();
    GameConfig* c = Config();
    // The rewarded claim pays twice the plain one.
    EndDay(c ? 2 * c->RewardMoney * CurrentDay() : 0, rewardedNightDelay);
}

// Callers compute the money from CurrentDay() before the counters below move on. The flag is set
// first so that anything triggered by the payment cannot end the day a second time.
void DayManager::EndDay(int money, float delay) {
    dayEndPending_ = true;
    if (PlayerStats* ps = PlayerStats::Instance(); ps && money > 0) ps->AddMoney(money);
    // Kept set through the night, so a save taken now knows the next-day step is still to run.
    data->SetIsCompleted(true);
    data->SetDay(data->Day() + 1);
    // The slot may stand one past refreshDay through the night; NextDay wraps it, or Awake does
    // after a load.
    data->SetTempDay(data->TempDay() + 1);
    GameManager* gm = GameManager::Instance();
    if (::Timer* timer = gm ? gm->Timer() : nullptr)
        timer->Add(this, [this] { FinishDay(); }, delay);
    else
        FinishDay();
}

// With a day widget the next day waits for the widget's callback, whose Ref covers a manager
// destroyed meanwhile.
void DayManager::FinishDay() {
    if (DayUI* u = ui.Get()) {
        engine::Ref<DayManager> self(this);
        u->FinishDay([self] {
            if (DayManager* days = self.Get()) days->NextDay();
        });
        return;
    }
    // No day widget: the next-day moment comes at once.
    IsNextDay = true;
    NextDay();
    IsNextDay = false;
}

// The slot is wrapped and the flags cleared before OnNextDay, so listeners see the new day's
// state. Saving comes last: a record saved with the completed flag still set would run the night
// step again on the next load.
void DayManager::NextDay() {
    if (data->TempDay() > refreshDay) {
        data->SetTempDay(std::max(1, refreshDay - 2));
        if (ForestManager* forests = ForestManager::Instance()) forests->ResetForests();
    }
    nextDay = false;
    dayEndPending_ = false;
    data->SetIsCompleted(false);
    if (DayUI* u = ui.Get()) u->SetDay(CurrentDay());
    if (auto* tasks = TaskSystem::TaskManager::Instance(); tasks && tasks->TotalProcess() > 0) MoveBar(0);
    if (auto* parking = MagnetStackPositionController::Instance()) parking->SetHint(false);
    UpgradePanel::ResetAdCounter();
    OnNextDay.Raise();
    SendForestStarted();
    if (DataManager* dm = DataManager::Instance()) dm->SaveData();
}

void DayManager::NextDayForConsole() {
    // nextDay blocks a repeated command and is cleared by NextDay; dayEndPending_ blocks one given
    // after a claim.
    if (nextDay || dayEndPending_) return;
    nextDay = true;
    GameConfig* c = Config();
    EndDay(c ? c->RewardMoney * CurrentDay() : 0, 1.0f);
}

}  // namespace DaySystem
