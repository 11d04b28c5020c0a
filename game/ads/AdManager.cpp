/*
 * Takes a rewarded video from request to outcome. ShowRewardedVideoAd parks the request and starts
 * a connectivity check; on success ShowStep makes it the current request and asks the ad service
 * for a video. The service's events then come back through the handlers subscribed in Start, which
 * raise the outcome to listeners. The flags reset in ShowStep decide which of those events count,
 * and the game clock is stopped while a video is open.
 */
#include "game/ads/AdManager.h"

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/ui/FloatingUI.h"

TY_REGISTER(Monetization::AdManager);

namespace Monetization {

// The cast needs the exact stored type, so each is tried in turn: an int 3 gives 3.0, while a
// bool, a string or an index past the end gives none.
std::optional<double> AdNumber(const AdValues& values, size_t index) {
    if (const int* i = AdValue<int>(values, index)) return *i;
    if (const float* f = AdValue<float>(values, index)) return *f;
    if (const double* d = AdValue<double>(values, index)) return *d;
    return std::nullopt;
}

void RewardedAdSuggested(AdType type) {
    engine::Platform().analytics().RewardedAdSuggested(engine::EnumName(type), "Default");
}

void AdManager::Awake() {
    if (DataManager* dm = DataManager::Instance())
        data = dm->GetData<AdManager_Data>(AdManager_Data::kId);
    // Without a DataManager or a stored record a fresh one is used, so data is not null after
    // Awake.
    if (!data) data = std::make_shared<AdManager_Data>(AdManager_Data::kId);
}

void AdManager::Start() {
    auto& ads = engine::Platform().ads();
    ads.rewarded.Subscribe(this, [this](const engine::AdEvent&) { OnRewardedVideoAdRewardedEvent(); });
    ads.failed.Subscribe(this, [this](const engine::AdEvent&) { OnRewardedVideoAdShowFailedEvent(); });
    // A close event has two handlers: this one reports to listeners, the one below restores the
    // time scale.
    ads.closed.Subscribe(this, [this](const engine::AdEvent&) { OnRewardedVideoAdShowClosedEvent(); });
    ads.started.Subscribe(this, [this](const engine::AdEvent&) { OnAdOpenedEvent(); });
    ads.closed.Subscribe(this, [this](const engine::AdEvent&) { OnAdClosedEvent(); });
    ads.PreloadHighValue();
}

// The time scale is global, so destroying the manager during a video would otherwise leave the
// game stopped.
void AdManager::OnDestroy() {
    // Subscriptions die with this object; a later map's manager takes over the callbacks.
    if (opened_) engine::Time::SetTimeScale(scaleBeforeVideo_);
    Singleton<AdManager>::OnDestroy();
}

void AdManager::ShowRewardedVideoAd(AdType type, AdValues values) {
    // Chosen once here and carried through the check; availability is not asked again before
    // showing.
    const bool highValue = engine::Platform().ads().IsHighValueAvailable() && ABParameters::HIGH_VALUE_ADS_ENABLED;
    if (highValue)
        engine::Log::Info("******************Showing high value RV");
    else
        engine::Log::Info("******************High value RV is not available, showing regular RV");
    pendingType_ = type;
    pendingValues_ = std::move(values);
    StartRoutine(CheckConnection(highValue));
}

void AdManager::ShowDailyRewardAd() { ShowRewardedVideoAd(AdType::DAILY_2X_REWARD, {}); }

engine::Routine AdManager::CheckConnection(bool highValue) {
    // Copied so that another request made during the wait can overwrite the pending fields without
    // changing this one.
    const AdType type = pendingType_;
    AdValues values = pendingValues_;
    auto request = engine::Platform().connectivity().Check();
    float waited = 0;
    while (!request->isDone()) {
        engine::Log::Debug("{}", request->downloadProgress());
        // Unscaled time keeps the timeout running even when the game is paused at scale 0.
        waited += engine::Time::unscaledDeltaTime();
        // The limit itself still passes: with 5 s and frames of 0.5 s, the tenth pass reaches 5.0
        // and waits on, the eleventh reaches 5.5 and gives up.
        if (waited > connectivityTimeout) {
            engine::Log::Warning("AdManager: connectivity check timed out after {} s", connectivityTimeout);
            AdNotReady();
            co_return;
        }
        co_await engine::NextFrame{};
    }
    switch (request->result()) {
        case engine::WebResult::Success:
            ShowStep(highValue, type, std::move(values));
            break;
        case engine::WebResult::ConnectionError:
        case engine::WebResult::ProtocolError:
        case engine::WebResult::DataProcessingError:
            AdNotReady();
            break;
        // Other results end the request with neither a video nor a toast.
        default:
            break;
    }
}

void AdManager::ShowStep(bool highValue, AdType type, AdValues values) {
    currentAd = type;
    currentValues = std::move(values);
    // Set before the show call, so an event raised from inside it already finds an open request.
    requested_ = true;
    rewardPaid_ = false;
    closed_ = false;
    const std::string placement(engine::EnumName(type));
    auto& ads = engine::Platform().ads();
    if (highValue)
        ads.ShowHighValue(placement);
    else
        ads.Show(placement);
}

void AdManager::AdNotReady() {
    if (FloatingUI* toast = FloatingUI::Instance()) toast->Show("Ad is not ready!", 150, 0);
}

void AdManager::OnRewardedVideoAdRewardedEvent() {
    if (!requested_) {
        engine::Log::Warning("AdManager: reward without a request of ours; dropped");
        return;
    }
    // The network may report the reward after the close; either way it is paid once per request.
    if (rewardPaid_) {
        engine::Log::Warning("AdManager: second reward for one request; dropped");
        return;
    }
    // Marked before listeners run, so a reward event arriving during the broadcast is dropped too.
    rewardPaid_ = true;
    // The daily reward goes out on its own event and scene calls; OnRewarded is not raised for it.
    if (currentAd == AdType::DAILY_2X_REWARD) {
        OnDailyRewardAwarded.Raise();
        for (const auto& call : OnDailyRewardAwardedCalls) call.Invoke();
    } else {
        OnRewarded.Raise(currentAd, currentValues);
    }
}

void AdManager::OnRewardedVideoAdShowFailedEvent() {
    if (!requested_) {
        engine::Log::Warning("AdManager: failure without a request of ours; dropped");
        return;
    }
    // Cleared before the broadcast, so later reward or close events for this request are ignored.
    requested_ = false;
    OnFailed.Raise(currentAd, currentValues);
    AdNotReady();
}

void AdManager::OnRewardedVideoAdShowClosedEvent() {
    if (!requested_ || closed_) return;
    // A repeated close event therefore raises OnFailed only once per request.
    closed_ = true;
    OnFailed.Raise(currentAd, currentValues);
}

void AdManager::OnAdOpenedEvent() {
    if (!requested_) return;
    // Only the first open saves the scale. A second one would save the 0 set below, and the close
    // would then leave the game stopped.
    if (!opened_) scaleBeforeVideo_ = engine::Time::timeScale();
    opened_ = true;
    engine::Time::SetTimeScale(0);
}

// With 1 saved at the open, a close that finds 0 restores 1, and one that finds 0.5 leaves it.
void AdManager::OnAdClosedEvent() {
    // Back to the scale the game had before the video: a screen that stopped the world keeps it
    // stopped. A reward that already set the scale itself (a screen its claim closed) keeps that.
    if (opened_ && engine::Time::timeScale() == 0.0f) engine::Time::SetTimeScale(scaleBeforeVideo_);
    opened_ = false;
    // The request stays open after the close, so a late reward is still paid.
}

}  // namespace Monetization
