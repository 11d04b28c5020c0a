#include "game/progression/days/DayManager.h"

#include "engine/platform/Platform.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/progression/tasks/TaskManager.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(DaySystem::DayManager);

namespace DaySystem {

namespace {
GameConfig* Config() {
    DataManager* dm = DataManager::Instance();
    return dm ? dm->Config() : nullptr;
}
}  // namespace

int DayManager::NextSlot(int slot, int refreshDay) {
    const int next = slot + 1;
    return next > refreshDay ? refreshDay - 2 : next;
}

void DayManager::Awake() {
    DataManager* dm = DataManager::Instance();
    data = dm ? dm->GetData<DayManager_Data>(id) : nullptr;
    if (!data) data = std::make_shared<DayManager_Data>(id);
    if (GameConfig* c = Config()) refreshDay = c->RefreshDay;
    IsNextDay = true;
    // A save taken during the night holds the unwrapped slot: it loads into the next day's slot.
    if (data->TempDay() > refreshDay) data->SetTempDay(std::max(1, refreshDay - 2));
    if (data->TempDay() < 1) data->SetTempDay(1);
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, [this](AdType t, const Monetization::AdValues& v) { OnExtraReward(t, v); });
}

void DayManager::Start() {
    if (auto* tasks = TaskSystem::TaskManager::Instance())
        tasks->OnDailyTaskCompleted.Subscribe(this, [this] { DayCompleted(); });
}

void DayManager::OnDestroy() { Singleton<DayManager>::OnDestroy(); }

void DayManager::StartDay() {
    if (dayStarted_) return;
    dayStarted_ = true;
    // No day intro camera yet: the player gets the controls at once.
    if (PlayerController* player = PlayerController::Instance()) {
        player->Stop(false);
        player->Move(true);
    }
    IsNextDay = false;
    OnDayStarted.Raise();
    GameplayLinks::Get().OnDayStarted.Raise();
    if (data->IsFirstDay()) {
        data->SetIsFirstDay(false);
        const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
        engine::Platform().analytics().Design("Forest_Started:Map1_Forest" + std::to_string(CurrentDay()) +
                                              "_Player_level:" + std::to_string(level));
    }
}

void DayManager::DayCompleted() {
    if (dayEndPending_) {
        engine::Log::Info("DayManager: the day already ended; completion ignored");
        return;
    }
    data->SetIsCompleted(true);
    Claim(false);
}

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
    GameConfig* c = Config();
    EndDay(c ? c->RewardMoney * CurrentDay() : 0);
}

void DayManager::OnExtraReward(AdType adType, const Monetization::AdValues& values) {
    if (adType != AdType::DAY_COMPLETED_EXTRA_REWARD) return;
    if (dayEndPending_) return;
    auto factor = Monetization::AdNumber(values, 0);
    if (!factor) {
        engine::Log::Warning("DayManager: day reward video without its factor; ignored");
        return;
    }
    GameConfig* c = Config();
    // The rewarded claim pays twice the plain one.
    EndDay(c ? 2 * c->RewardMoney * CurrentDay() : 0);
}

void DayManager::EndDay(int money) {
    dayEndPending_ = true;
    if (PlayerStats* ps = PlayerStats::Instance(); ps && money > 0) ps->AddMoney(money);
    data->SetIsCompleted(false);
    data->SetDay(data->Day() + 1);
    data->SetTempDay(data->TempDay() + 1);
    GameManager* gm = GameManager::Instance();
    if (::Timer* timer = gm ? gm->Timer() : nullptr)
        timer->Add(this, [this] { FinishDay(); }, nightDelay);
    else
        FinishDay();
}

void DayManager::FinishDay() {
    // The night; without a night overlay the next-day moment comes at once.
    IsNextDay = true;
    NextDay();
    IsNextDay = false;
}

void DayManager::NextDay() {
    if (data->TempDay() > refreshDay) data->SetTempDay(std::max(1, refreshDay - 2));
    nextDay = false;
    dayEndPending_ = false;
    OnNextDay.Raise();
    const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
    engine::Platform().analytics().Design("Forest_Started:Map1_Forest" + std::to_string(CurrentDay()) +
                                          "_Player_level:" + std::to_string(level));
    if (DataManager* dm = DataManager::Instance()) dm->SaveData();
}

void DayManager::NextDayForConsole() {
    if (nextDay || dayEndPending_) return;
    nextDay = true;
    GameConfig* c = Config();
    EndDay(c ? c->RewardMoney * CurrentDay() : 0);
}

}  // namespace DaySystem
