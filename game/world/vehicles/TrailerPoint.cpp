/*
 * Hitches the trailer to the loader at map start, either as an owned trailer or as a timed rental
 * that the saved record or the configuration calls for. Awake settles which of the two applies,
 * and Start hitches the owned trailer only when Awake set up no rental. The record's IsRewarded
 * flag is the switch for the timed part: Update and Disconnect do nothing while it is false.
 * Rewarded videos set the remaining time and turn the rental on through Connect.
 */
#include "game/world/vehicles/TrailerPoint.h"

#include <algorithm>
#include <cmath>

#include "game/ads/AdTimerManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"

TY_REGISTER(TrailerPoint);

void TrailerPoint::Awake() {
    auto* e = engine::Engine::TryCurrent();
    trailer = e ? e->FindObjectOfType<VehicleTrailer>(true) : nullptr;
    loader = e ? e->FindObjectOfType<VehicleLoader>(true) : nullptr;
    interactionController = GetComponentInChildren<InteractionController>(true);
    ui = e ? e->FindObjectOfType<TrailerUI>(true) : nullptr;
    if (DataManager* dm = DataManager::Instance())
        data = dm->GetData<Reward_Data>(id);
    else
        data = std::make_shared<Reward_Data>(id);
    if (data->IsRewarded() || RecordConfig().TakeTrailer) {
        shouldBlockConnect = true;
        const float full = RecordConfig().TrailerRVTime;
        // The share of the rental left fills the HUD countdown: 45 s of a 180 s rental gives 0.25.
        // A configured length of zero gives 0 instead of a division by zero.
        const float share = full > 0 ? std::clamp(data->RemainingTime() / full, 0.0f, 1.0f) : 0.0f;
        Countdown(data->RemainingTime(), share);
        Connect(true);
    }
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, &TrailerPoint::HandleRewardedAd);
    if (InteractionController* zone = interactionController.Get())
        zone->OnInteracted.Subscribe(this, &TrailerPoint::Show);
}

void TrailerPoint::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    Singleton<TrailerPoint>::OnDestroy();
}

void TrailerPoint::Start() {
    // The rental set up in Awake is already hitched; going on would clear its IsRewarded flag
    // through Connect(false) and stop its clock.
    if (shouldBlockConnect) return;
    Connect(false);
    // nearbyint rounds a half to the even number by default: a capacity of 5 with a factor of 0.5
    // gives 2.5 and so 2.
    if (VehicleTrailer* t = trailer.Get())
        t->SetCapacity(
            static_cast<int>(std::nearbyint(static_cast<float>(t->Capacity()) * ownedCapacityFactor)));
}

void TrailerPoint::Countdown(float duration, float startValue) {
    if (AdTimerManager* timers = AdTimerManager::Instance())
        timers->ActivateTimer(AdType::TRAILER_AD, duration, startValue, AdTimerManager::kWarningDuration,
                              nullptr);
}

void TrailerPoint::Show() {
    if (TrailerUI* offer = ui.Get()) offer->Show();
}

bool TrailerPoint::IsTrailerConnected() const {
    const VehicleTrailer* t = trailer.Get();
    return t && t->IsConnected();
}

void TrailerPoint::Connect(bool isReward) {
    VehicleTrailer* t = trailer.Get();
    VehicleLoader* l = loader.Get();
    // The flag is written only after both vehicles are known, so a failed hitch leaves the record
    // as it was.
    if (!t || !l) {
        engine::Log::Warning("TrailerPoint: no trailer or loader in the scene");
        return;
    }
    t->Connect(l);
    if (data) data->SetIsRewarded(isReward);
    if (TrailerUI* offer = ui.Get()) offer->Hide();
    if (engine::GameObject* marker = _bottomUI.Get()) marker->SetActive(false);
}

void TrailerPoint::Disconnect() {
    // An owned trailer has IsRewarded false, so it cannot be unhitched here.
    if (!data || !data->IsRewarded()) return;
    data->SetRemainingTime(0);
    data->SetIsRewarded(false);
    showExtension = false;
    if (VehicleTrailer* t = trailer.Get()) t->Disconnect();
    if (engine::GameObject* marker = _bottomUI.Get()) marker->SetActive(true);
    OnExtension.Raise(false);
}

void TrailerPoint::Update() {
    if (!data || !data->IsRewarded()) return;
    if (data->RemainingTime() >= 0) data->SetRemainingTime(data->RemainingTime() - engine::Time::deltaTime());
    // showExtension keeps the notice to one per rental; Disconnect clears it for the next.
    if (!showExtension && data->RemainingTime() <= 20) {
        showExtension = true;
        OnExtension.Raise(true);
    }
    if (data->RemainingTime() <= 0) Disconnect();
}

void TrailerPoint::HandleRewardedAd(AdType type, const Monetization::AdValues&) {
    if (!data) return;
    const GameConfig& config = RecordConfig();
    if (type == AdType::TRAILER_AD) {
        data->SetRemainingTime(config.TrailerRVTime);
        Countdown(data->RemainingTime(), 1);
        Connect(true);
    } else if (type == AdType::TRAILER_EXTENSION) {
        // Adds to what is left: 15 s plus an extension of 60 s runs for 75 s. If the rental ended
        // meanwhile, the time starts from 0 and the trailer is hitched again.
        data->SetRemainingTime(data->RemainingTime() + config.TrailerRVTimeExtension);
        Countdown(data->RemainingTime(), 1);
        if (!IsTrailerConnected()) Connect(true);
    }
}

void TrailerPoint::OnTriggerEnter(engine::Collider*) {
    // The trailer is owned: the rental zone never arms.
}

void TrailerPoint::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    if (InteractionController* zone = interactionController.Get()) zone->OnExit();
}
