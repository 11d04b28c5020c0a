#pragma once
// The one ad manager: every rewarded video's outcome is broadcast to all listeners, each of
// which filters by placement (and by its own offer id in the payload).
#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/ui/Selectable.h"
#include "game/ads/AdManager_Data.h"
#include "game/ads/AdType.h"
#include "game/foundation/Singleton.h"

namespace Monetization {

// A request's payload, handed back unchanged with its outcome. Listeners read it with the
// checked accessors below, never by assuming a type or a length. Payloads hold plain values
// (numbers, strings, rows), never pointers to scene objects.
using AdValues = std::vector<std::any>;

// The value at `index` when it holds a T, else null.
template <typename T>
const T* AdValue(const AdValues& values, size_t index) {
    return index < values.size() ? std::any_cast<T>(&values[index]) : nullptr;
}
// A number at `index` (int, float or double), else none.
std::optional<double> AdNumber(const AdValues& values, size_t index);

// Sent by the code that presents an offer: the placement name and the placement type Default.
void RewardedAdSuggested(AdType type);

class AdManager : public Singleton<AdManager> {
public:
    engine::Event<AdType, const AdValues&> OnRewarded;
    engine::Event<AdType, const AdValues&> OnFailed;
    // A timed ad boost ended.
    engine::Event<AdType, const AdValues&> OnReset;
    engine::Event<> OnDailyRewardAwarded;
    std::vector<engine::BoundCall> OnDailyRewardAwardedCalls;  // scene listeners

    AdType currentAd = AdType::TOOLBOX_VEHICLE_SPEED;
    AdValues currentValues;
    std::shared_ptr<AdManager_Data> data;
    // Seconds of real time the connectivity check may take; later counts as no connection.
    float connectivityTimeout = 5.0f;

    static void Describe(engine::TypeBuilder<AdManager>& t) {
        t.Field("OnDailyRewardAwarded", &AdManager::OnDailyRewardAwardedCalls);
        t.Field("connectivityTimeout", &AdManager::connectivityTimeout);
        t.Method("ShowDailyRewardAd", &AdManager::ShowDailyRewardAd);
    }

    void Awake() override;
    void Start() override;

    void ShowRewardedVideoAd(AdType type, AdValues values = {});
    void ShowDailyRewardAd();

    // The video service's callbacks.
    void OnRewardedVideoAdRewardedEvent();
    void OnRewardedVideoAdShowFailedEvent();
    void OnRewardedVideoAdShowClosedEvent();
    void OnAdOpenedEvent();
    void OnAdClosedEvent();

    bool HasRequest() const { return requested_; }

protected:
    void OnDestroy() override;

private:
    engine::Routine CheckConnection(bool highValue);
    void ShowStep(bool highValue, AdType type, AdValues values);
    void AdNotReady();

    bool requested_ = false;  // a video of ours was asked for (until it fails or the next request)
    bool opened_ = false;
    bool closed_ = false;      // this request's close was passed on
    bool rewardPaid_ = false;  // this request's reward was passed on
    float scaleBeforeVideo_ = 1.0f;
    AdType pendingType_ = AdType::TOOLBOX_VEHICLE_SPEED;
    AdValues pendingValues_;
};

}  // namespace Monetization
