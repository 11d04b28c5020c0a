/*
 * Drives the stations through three events: the trigger box passes the vehicle to the zone, the
 * zone opens the shared popup, and the popup's acceptance asks for a video. The ad manager then
 * broadcasts the result and each station decides whether it is meant. Paid magnets match on the id
 * they sent, fertiliser stations on the ad type alone, and the free magnet skips the video. The
 * base makes these subscriptions in Awake, so a derived Awake has to call it first.
 */
#include "game/ads/LoaderPowerUpStations.h"

#include "game/ads/RVPopupUI.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"
#include "game/world/vehicles/VehiclePawn.h"

TY_REGISTER(AdMagnet);
TY_REGISTER(FreeAdMagnet);
TY_REGISTER(AdMysteryFertilizer);
TY_REGISTER(AdMaxCapacity);
TY_REGISTER(AdRocket);

using Monetization::AdManager;
using Monetization::AdValues;

namespace {
// The collider may sit on a child part of the vehicle, so the pawn is searched for up the
// hierarchy. Null for no collider.
VehiclePawn* PawnOf(engine::Collider* other) {
    return other ? other->GetComponentInParent<VehiclePawn>(true) : nullptr;
}
}  // namespace

// ---- the base

void LoaderPowerUpBase::Awake() {
    interaction = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interaction.Get())
        zone->OnInteracted.Subscribe(this, &LoaderPowerUpBase::ShowCanvas);
    else
        engine::Log::Error("Power-up station on '{}': no InteractionController among its children",
                           gameObject()->name());
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->OnReward.Subscribe(this, &LoaderPowerUpBase::ShowAd);
    if (AdManager* ads = AdManager::Instance()) {
        ads->OnRewarded.Subscribe(this, &LoaderPowerUpBase::OnReward);
        ads->OnFailed.Subscribe(this, &LoaderPowerUpBase::OnFailed);
    }
    if (TriggerBox* box = triggerBox.Get()) box->OnTrigger.Subscribe(this, &LoaderPowerUpBase::OnTrigger);
}

void LoaderPowerUpBase::OnDestroy() {
    if (AdManager* ads = AdManager::Instance()) {
        ads->OnRewarded.UnsubscribeAll(this);
        ads->OnFailed.UnsubscribeAll(this);
    }
}

bool LoaderPowerUpBase::Counts(engine::Collider* other, const char* tag) const {
    return other && other->CompareTag(tag);
}

// The enter and exit hooks run before the zone is told, so a station's label has changed by the
// time the zone reacts. Entering does not open the popup; that waits for the zone's OnInteracted.
void LoaderPowerUpBase::OnTrigger(bool isEnter, engine::Collider* other) {
    if (!Counts(other, "Vehicle")) return;
    InteractionController* zone = interaction.Get();
    if (isEnter) {
        TriggerEnter();
        if (zone) zone->OnEnter(PawnOf(other));
    } else {
        TriggerExit();
        if (zone) zone->OnExit();
        HideCanvas();
    }
}

// Switches _object alone, and ShowObject reverses it; neither changes the popup.
void LoaderPowerUpBase::HideObject() {
    if (engine::GameObject* go = _object.Get()) go->SetActive(false);
}
void LoaderPowerUpBase::ShowObject() {
    if (engine::GameObject* go = _object.Get()) go->SetActive(true);
}
bool LoaderPowerUpBase::ObjectShown() const {
    const engine::GameObject* go = _object.Get();
    return go && go->activeSelf();
}
// The popup is one instance shared by all stations, and it is closed without asking which of them
// opened it.
void LoaderPowerUpBase::HideCanvas() {
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->HidePanel();
}

// ---- the magnet

void AdMagnet::Awake() {
    LoaderPowerUpBase::Awake();
    // Looked up once; if no loader power-up is in the scene by now, GrantMagnet does nothing.
    if (auto* e = engine::Engine::TryCurrent())
        vehicleLoaderPowerUp = e->FindObjectOfType<VehicleEngine::VehicleLoaderPowerUp>(true);
}

void AdMagnet::SetRVController(WorldRVController* RVController, int RVId) {
    _worldRVController = RVController;
    _rvId = RVId;
}

void AdMagnet::AdSuggested() { Monetization::RewardedAdSuggested(AdType::MAGNET_REWARD); }

// Passes _rvId to the popup, which hands an id back through ShowAd when the player accepts.
void AdMagnet::ShowCanvas() {
    AdSuggested();
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->ShowPanel(popupName, _rvId, "");
}

void AdMagnet::ShowAd(int rvId) {
    // Every station hears the popup's acceptance, so the id picks the one meant: with magnets 3
    // and 5, accepting 5 makes only magnet 5 ask for a video.
    if (rvId != _rvId) return;
    if (AdManager* ads = AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::MAGNET_REWARD, {_rvId});
}

void AdMagnet::GrantMagnet() {
    if (auto* power = vehicleLoaderPowerUp.Get()) power->PowerUp(PowerType::Magnet, true);
}

void AdMagnet::OnReward(AdType type, const AdValues& values) {
    if (type != AdType::MAGNET_REWARD) return;
    // The id must travel as an int, because AdValue<int> gives null when the payload holds none,
    // and the reward is then ignored.
    const int* id = Monetization::AdValue<int>(values, 0);
    if (!id || *id != _rvId) return;
    if (WorldRVController* spot = _worldRVController.Get()) spot->RVUsed();
    GrantMagnet();
    HideCanvas();
    HideObject();
}

// The id is not checked here: a failed video for any magnet closes the popup.
void AdMagnet::OnFailed(AdType type, const AdValues&) {
    if (type == AdType::MAGNET_REWARD) HideCanvas();
}

void FreeAdMagnet::ShowCanvas() {
    // Opens under the shared free id instead of _rvId and suggests no ad, since none will be
    // shown.
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->ShowPanel(popupName, kFreeId, "");
}

// Acceptance is itself the grant: no video is requested and no world spot is told.
void FreeAdMagnet::ShowAd(int rvId) {
    if (rvId != kFreeId) return;
    GrantMagnet();
    HideCanvas();
    HideObject();
}

// ---- the fertiliser

void AdMysteryFertilizer::Awake() {
    LoaderPowerUpBase::Awake();
    if (AdManager* ads = AdManager::Instance()) {
        // Uses its own handlers beside the base's. The base pair also fires, but this station
        // leaves OnReward and OnFailed empty, so nothing happens twice.
        ads->OnRewarded.Subscribe(this, &AdMysteryFertilizer::OnAdReward);
        ads->OnFailed.Subscribe(this, &AdMysteryFertilizer::OnAdFailed);
    }
}

void AdMysteryFertilizer::Start() {
    ForestManager* forests = ForestManager::Instance();
    // An index of 0 or more means a forest is already fertilised, so there is nothing to sell.
    // Without a forest manager the station stays visible.
    if (forests && forests->FertilisedForestIndex() >= 0) HideObject();
}

void AdMysteryFertilizer::SetRVController(WorldRVController* RVController, int RVId) {
    _RVController = RVController;
    _rvId = RVId;
}

// Same steps as the base, but only the planter counts; a collider tagged "Vehicle" is ignored
// here.
void AdMysteryFertilizer::OnTrigger(bool isEnter, engine::Collider* other) {
    if (!Counts(other, "Planter")) return;
    InteractionController* zone = interaction.Get();
    if (isEnter) {
        TriggerEnter();
        if (zone) zone->OnEnter(PawnOf(other));
        AdSuggested();
    } else {
        TriggerExit();
        if (zone) zone->OnExit();
        HideCanvas();
    }
}

void AdMysteryFertilizer::ShowCanvas() {
    AdSuggested();
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->ShowPanel(popupName, _rvId, "");
}

void AdMysteryFertilizer::ShowAd(int rvId) {
    // The id only keeps several stations from each asking for the video; it is not sent along, so
    // it plays no part in the reward.
    if (rvId != _rvId) return;
    if (AdManager* ads = AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::MYSTERY_FERTILIZER_AD, {});
}

void AdMysteryFertilizer::OnAdReward(AdType type, const AdValues&) {
    // The payload carries no id: every fertiliser station hears it.
    if (type != AdType::MYSTERY_FERTILIZER_AD) return;
    if (WorldRVController* spot = _RVController.Get()) spot->RVUsed();
    // Several stations can reach this call for one reward, so SetFertilised may run more than
    // once.
    if (ForestManager* forests = ForestManager::Instance()) forests->SetFertilised();
    HideObject();
    HideCanvas();
}

void AdMysteryFertilizer::OnAdFailed(AdType type, const AdValues&) {
    if (type == AdType::MYSTERY_FERTILIZER_AD) HideCanvas();
}

void AdMysteryFertilizer::TriggerEnter() {
    if (engine::GameObject* label = _nameText.Get()) label->SetActive(false);
}
void AdMysteryFertilizer::TriggerExit() {
    if (engine::GameObject* label = _nameText.Get()) label->SetActive(true);
}

// Scale zero leaves the button invisible when the station returns, until something scales it up
// again.
void AdMysteryFertilizer::ResetRV() {
    ShowObject();
    if (engine::Transform* b = button.Get()) b->SetLocalScale({0, 0, 0});
}

// ---- the owned boosts' stations

void AdMaxCapacity::Awake() {
    LoaderPowerUpBase::Awake();
    // Start value from the scene. It overwrites an UpdateReward made before Awake, so edits must
    // come after.
    MaxCapacityDuration = _duration;
}
void AdMaxCapacity::SetRVController(WorldRVController* RVController, int RVId) {
    _worldRVController = RVController;
    _rvId = RVId;
}
void AdMaxCapacity::TriggerEnter() {
    if (engine::GameObject* label = _nameText.Get()) label->SetActive(false);
}
void AdMaxCapacity::TriggerExit() {
    if (engine::GameObject* label = _nameText.Get()) label->SetActive(true);
}

void AdRocket::Awake() {
    LoaderPowerUpBase::Awake();
    // Same order as the extra-capacity station: the scene's value first, then any UpdateReward on
    // top.
    RocketDuration = _duration;
}
void AdRocket::SetRVController(WorldRVController* RVController, int RVId) {
    _worldRVController = RVController;
    _rvId = RVId;
}
