/*
 * Turns one percentage into three vehicle bonuses and sells each for a rewarded video. A vehicle
 * entering the trigger box is handed to the interaction zone, whose event opens the panel; a click
 * sends the matching amount to the ad manager as the video's payload. The reward comes back as a
 * broadcast that hides the kiosk, and a new day resets the bonuses and shows it again. The
 * extension offer works apart from this: it counts down in Update and closes on a click or when
 * its time is up.
 */
#include "game/ads/AdToolbox.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/tween/Tween.h"
#include "game/ads/MegaBladePowerUpAdButtonController.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/foundation/Vibration.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/village/VillageViewManager.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(Monetization::AdToolbox);
TY_REGISTER(Monetization::AdPowerUpExtendUI);
TY_REGISTER(MegaBladePowerUpAdButtonController);

using engine::Tween;
using VehicleEngine::PowerEvent;

void MegaBladePowerUpAdButtonController::Start() {
    // Every player owns the mega blade: the button never offers it. Hidden once the view has
    // woken, so it is a whole view (canvas found) like every other.
    if (UIViewer* v = view.Get()) v->gameObject()->SetActive(false);
}

namespace Monetization {

namespace {
// Gives null when no engine is current, so callers can run outside a live scene and keep their old
// values.
template <typename T>
T* FindInScene() {
    auto* e = engine::Engine::TryCurrent();
    return e ? e->FindObjectOfType<T>(true) : nullptr;
}
}  // namespace

std::string AdToolbox::PercentText(float percent) { return fmt::format("+{}%", percent); }

void AdToolbox::SetRVController(WorldRVController* RVController, int RVId) {
    _RVController = RVController;
    _rvId = RVId;
}

void AdToolbox::UpdateReward(int value) {
    _rewardPercent = static_cast<float>(value);
    SetIncreases();
}

// Recomputes the labels and all three amounts from _rewardPercent, so it must run after each
// change of that field. The two whole-number amounts keep their last value while their vehicle is
// not found.
void AdToolbox::SetIncreases() {
    for (auto& label : _percentTexts)
        if (engine::Text* t = label.Get()) t->SetText(PercentText(_rewardPercent));
    VehicleSpeedIncrease = _rewardPercent / 100 + 1;
    // Rounds up, so a small percentage still gives a whole place: 20% of 12 is 2.4 and gives 3.
    // The 1e-4 taken off first keeps float error from lifting an exact result: 20% of 10 stays 2,
    // even if the product comes out slightly above it.
    if (auto* loader = FindInScene<VehicleEngine::VehicleLoader>())
        LoaderCapacityIncrease =
            static_cast<int>(std::ceil(_rewardPercent / 100 * static_cast<float>(loader->LoaderCapacity()) - 1e-4f));
    // Same rounding on the blade's durability: 20% of 48 is 9.6 and gives 10.
    if (auto* harvester = FindInScene<VehicleEngine::VehicleHarvester>())
        HarvesterCooldownIncrease =
            static_cast<int>(std::ceil(harvester->Durability() * _rewardPercent / 100 - 1e-4f));
}

void AdToolbox::Awake() {
    interaction = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interaction.Get())
        zone->OnInteracted.Subscribe(this, &AdToolbox::HandleInteractionInteracted);
    else
        engine::Log::Error("AdToolbox on '{}': no InteractionController among its children", gameObject()->name());
    if (VillageViewManager* village = VillageViewManager::Instance())
        village->OnViewChanged.Subscribe(this, &AdToolbox::HandleVillageViewChanged);
    // The amounts must be ready before Start, whose ResetBuffs sends them negated.
    SetIncreases();
}

void AdToolbox::Start() {
    if (TriggerBox* box = triggerBox.Get()) box->OnTrigger.Subscribe(this, &AdToolbox::OnTrigger);
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.Subscribe(this, &AdToolbox::OnNextDay);
    ResetBuffs();
    ShowObject();
    if (AdManager* ads = AdManager::Instance()) ads->OnRewarded.Subscribe(this, &AdToolbox::OnRewarded);
    // Closes without a slide, so the panel is never seen open when the scene begins.
    HideUI(false);
}

// Publishers are looked up again here, since one may already be gone when the kiosk is destroyed.
void AdToolbox::OnDestroy() {
    if (AdManager* ads = AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    if (VillageViewManager* village = VillageViewManager::Instance()) village->OnViewChanged.UnsubscribeAll(this);
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.UnsubscribeAll(this);
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.UnsubscribeAll(this);
}

// Entering only hands the pawn to the zone; the panel opens later, when the zone raises
// OnInteracted. Leaving closes the panel whether or not it had opened.
void AdToolbox::OnTrigger(bool isEnter, engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    InteractionController* zone = interaction.Get();
    if (isEnter) {
        if (zone) zone->OnEnter(other->GetComponentInParent<VehiclePawn>(true));
    } else {
        if (zone) zone->OnExit();
        HideUI(true);
    }
}

void AdToolbox::ShowUI() {
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (engine::Transform* panel = uiPanel.Get()) {
        Tween::Kill(panel);  // a running hide slide would disable the canvas under the new panel
        // The panel slides by its pivot: y goes to 0 to show it and to 1.3 to hide it, while x
        // keeps its current value.
        Tween::Pivot(panel, {panel->rect().pivot.x, 0}, 0.25f).SetLink(this);
    }
    RewardedAdSuggested(AdType::TOOLBOX_VEHICLE_SPEED);
    RewardedAdSuggested(AdType::TOOLBOX_VEHICLE_CAPACITY);
    RewardedAdSuggested(AdType::TOOLBOX_VEHICLE_COOLDOWN);
}

// Any running slide is killed first, so a show and a hide never pull the panel in opposite
// directions. The animated way leaves the canvas enabled until the slide ends; without a panel to
// slide it falls through to the immediate way.
void AdToolbox::HideUI(bool shouldAnimate) {
    engine::Transform* panel = uiPanel.Get();
    if (panel) Tween::Kill(panel);
    if (shouldAnimate && panel) {
        // Captured as a reference and checked on completion, because the canvas may be destroyed
        // during the slide.
        engine::Ref<engine::Canvas> c = canvas;
        Tween::Pivot(panel, {panel->rect().pivot.x, 1.3f}, 0.2f).SetLink(this).OnComplete([c] {
            if (engine::Canvas* cv = c.Get()) cv->SetEnabled(false);
        });
        return;
    }
    if (panel) panel->rect().pivot.y = 1;
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(false);
}

// Closes the panel when the village view opens. Coming back does not reopen it; the zone has to
// fire again.
void AdToolbox::HandleVillageViewChanged(bool isViewingVillage) {
    if (isViewingVillage) HideUI(true);
}

// The three click handlers send the amount as it stands at the click, so a later UpdateReward does
// not change a video already requested.
void AdToolbox::OnClickSpeed() {
    if (AdManager* ads = AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::TOOLBOX_VEHICLE_SPEED, {VehicleSpeedIncrease});
}
void AdToolbox::OnClickCapacity() {
    if (AdManager* ads = AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::TOOLBOX_VEHICLE_CAPACITY, {LoaderCapacityIncrease});
}
void AdToolbox::OnClickCooldown() {
    if (AdManager* ads = AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::TOOLBOX_VEHICLE_COOLDOWN, {HarvesterCooldownIncrease});
}

void AdToolbox::OnRewarded(AdType type, const AdValues&) {
    // Any kiosk's buff: every kiosk hides until re-armed.
    if (type != AdType::TOOLBOX_VEHICLE_SPEED && type != AdType::TOOLBOX_VEHICLE_CAPACITY &&
        type != AdType::TOOLBOX_VEHICLE_COOLDOWN)
        return;
    HideObject();
    // Tells the world spot that its offer is spent. A kiosk that was never given a spot skips
    // this.
    if (WorldRVController* spot = _RVController.Get()) spot->RVUsed();
}

// The panel closes at once instead of sliding, so no slide is left running on a hidden kiosk.
void AdToolbox::HideObject() {
    HideUI(false);
    if (engine::GameObject* go = toolboxObject.Get()) go->SetActive(false);
}
void AdToolbox::ShowObject() {
    if (engine::GameObject* go = toolboxObject.Get()) go->SetActive(true);
}
bool AdToolbox::ObjectShown() const {
    const engine::GameObject* go = toolboxObject.Get();
    return go && go->activeSelf();
}

// Speed is a multiplier, so its reset value is 1. The other two are additions and are sent
// negated: a bonus of 3 places goes out as -3.
void AdToolbox::ResetBuffs() {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // The vehicles take back the bonus they hold; the amounts sent are this kiosk's.
    if (!ads->OnReset.Empty()) ads->OnReset.Raise(AdType::TOOLBOX_VEHICLE_SPEED, AdValues{1});
    if (!ads->OnReset.Empty())
        ads->OnReset.Raise(AdType::TOOLBOX_VEHICLE_CAPACITY, AdValues{-LoaderCapacityIncrease});
    if (!ads->OnReset.Empty())
        ads->OnReset.Raise(AdType::TOOLBOX_VEHICLE_COOLDOWN, AdValues{-HarvesterCooldownIncrease});
}

// Ends the bonuses before offering them again, so a new purchase does not add to yesterday's.
void AdToolbox::OnNextDay() {
    ResetBuffs();
    ShowObject();
}

// The flag is ignored, so each call resets the bonuses, whichever way the pause changes. The kiosk
// itself is not shown again here; a used one waits for the next day or ResetRV.
void AdToolbox::OnApplicationPause(bool) { ResetBuffs(); }

// ---- the extension offer

void AdPowerUpExtendUI::Awake() {
    if (engine::Text* t = timeText.Get()) t->SetText("+" + std::to_string(RecordConfig().PowerupRVTime));
}

// Sets up the count but does not activate the object, which CloseUI switches off; Update needs it
// active to count.
void AdPowerUpExtendUI::ShowExtendPowerUp(float toDisable, std::shared_ptr<PowerEvent> powerEvent) {
    timeToDisable = toDisable;
    relatedPowerEvent = std::move(powerEvent);
    // A new offer counts from the start, whatever the last one left.
    elapsedTime = 0;
    isCounting = true;
    if (engine::Image* f = fill.Get()) f->SetFillAmount(1);
    // Without a power event the count still runs and closes the offer, but no video is suggested.
    if (!relatedPowerEvent) return;
    if (relatedPowerEvent->Type == PowerType::Boomerang)
        RewardedAdSuggested(AdType::POWERUP_EXTEND_BOOMERANG);
    else if (relatedPowerEvent->Type == PowerType::NoCooldown)
        RewardedAdSuggested(AdType::POWERUP_EXTEND_NOCOOLDOWN);
}

void AdPowerUpExtendUI::Update() {
    if (!isCounting) return;
    elapsedTime += engine::Time::deltaTime();
    // After 2 of 5 seconds the share is 0.4 and the fill 0.6. A time of zero or less takes share 1
    // instead of dividing, and the offer closes on that same update.
    const float share = timeToDisable > 0 ? elapsedTime / timeToDisable : 1;
    if (engine::Image* f = fill.Get()) f->SetFillAmount(1 - share);
    if (elapsedTime >= timeToDisable) CloseUI();
}

// The payload shares ownership of the power event, so the event outlives this offer while the
// video plays. The offer closes on any click, even when the power is of another type or there is
// no ad manager.
void AdPowerUpExtendUI::OnClickButton() {
    const PowerEvent* row = relatedPowerEvent.get();
    if (row && (row->Type == PowerType::Boomerang || row->Type == PowerType::NoCooldown))
        if (AdManager* ads = AdManager::Instance())
            ads->ShowRewardedVideoAd(row->Type == PowerType::Boomerang ? AdType::POWERUP_EXTEND_BOOMERANG
                                                                       : AdType::POWERUP_EXTEND_NOCOOLDOWN,
                                     {relatedPowerEvent});
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
    CloseUI();
}

// Leaves relatedPowerEvent in place; the next ShowExtendPowerUp replaces it.
void AdPowerUpExtendUI::CloseUI() {
    isCounting = false;
    elapsedTime = 0;
    gameObject()->SetActive(false);
}

}  // namespace Monetization
