/*
 * Runs the harvester's timed powers and its owned mega blade. Start takes the rows from the
 * configuration, Update advances their timers, and PowerUp starts one with EndHandler as its end
 * callback. isPower tells whether a special head is up: the first power swaps the normal head for
 * its own, and EndHandler swaps back when no row runs any more. The owned mega blade comes with a
 * level above 1, keeps isPower set from then on and survives the end of other powers. Rewarded ads
 * lengthen a running power or start it again.
 */
#include "game/world/vehicles/VehiclePowerUp.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/ads/MegaBladePowerUpAdButtonController.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/SavedProperty.h"
#include "game/progression/days/DayManager.h"

TY_REGISTER(VehicleEngine::VehiclePowerUp);

namespace VehicleEngine {

void VehiclePowerUp::Awake() {
    if (PlayerStats* stats = PlayerStats::Instance())
        stats->OnLevelUpdated.Subscribe(this, &VehiclePowerUp::HandleLevelUpdated);
}

void VehiclePowerUp::Start() {
    _events = RecordConfig().PowerupEvents;
    noCooldownEvent = megaBladeEvent = boomerangEvent = nullptr;
    for (auto& row : _events) {
        if (!row) continue;
        // The first row of a type wins, as in Row, so the timers advanced in Update belong to the
        // rows that PowerUp starts.
        if (row->Type == PowerType::NoCooldown && !noCooldownEvent) noCooldownEvent = row;
        if (row->Type == PowerType::MegaBlade && !megaBladeEvent) megaBladeEvent = row;
        if (row->Type == PowerType::Boomerang && !boomerangEvent) boomerangEvent = row;
    }
    for (HarvesterVisual* v :
         {powerUpMegaBladeVisual.Get(), powerUpNoCooldownVisual.Get(), powerUpBoomerangVisual.Get()})
        Show(v, false);
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, &VehiclePowerUp::NextDay);
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, &VehiclePowerUp::HandleRewardedAd);
    PlayerStats* stats = PlayerStats::Instance();
    // At level 1 the blade is only marked as pending, and HandleLevelUpdated grants it once the
    // level rises.
    if (stats && stats->Level() > 1)
        ActivatePermanenetMegaBlade();
    else
        willActivatePermanentMegaBlade = true;
}

void VehiclePowerUp::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.UnsubscribeAll(this);
}

PowerEvent* VehiclePowerUp::Row(PowerType type) const {
    for (auto& row : _events)
        if (row && row->Type == type) return row.get();
    return nullptr;
}

HarvesterVisual* VehiclePowerUp::VisualOf(PowerType type) const {
    switch (type) {
        case PowerType::NoCooldown:
            return powerUpNoCooldownVisual.Get();
        case PowerType::MegaBlade:
            return powerUpMegaBladeVisual.Get();
        case PowerType::Boomerang:
            return powerUpBoomerangVisual.Get();
        default:
            return nullptr;
    }
}

void VehiclePowerUp::Show(HarvesterVisual* visual, bool show) {
    if (!visual) return;
    // The object is activated before its effect plays, and the effect is stopped while the object
    // is still active.
    if (show) {
        visual->gameObject()->SetActive(true);
        visual->PlayEffect();
    } else {
        visual->StopEffect();
        visual->gameObject()->SetActive(false);
    }
}

void VehiclePowerUp::ActivatePermanenetMegaBlade() {
    PowerEvent* row = megaBladeEvent.get();
    // Checked before any head is touched, so a missing row leaves the visuals as they were.
    if (!row) {
        engine::Log::Warning("VehiclePowerUp: no MegaBlade row in PowerupEvents");
        return;
    }
    if (HarvesterVisual* normal = normalVisual.Get()) normal->gameObject()->SetActive(false);
    // A timed power may be showing its head at this moment; hiding both leaves the mega blade as
    // the only one.
    for (HarvesterVisual* v : {powerUpNoCooldownVisual.Get(), powerUpBoomerangVisual.Get()}) Show(v, false);
    Show(powerUpMegaBladeVisual.Get(), true);
    if (engine::ParticleSystem* fx = powerUpEffect.Get()) fx->Play();
    isPower = true;
    permanentMegaBlade_ = true;
    // An end handler left from a timed mega blade must not end the owned one.
    row->callback = nullptr;
    row->PermanentPowerUp();
    // The flags after the row mean started, extended by an ad, and owned for good.
    OnPowerUp.Raise(*row, true, false, true);
}

void VehiclePowerUp::HandleLevelUpdated() {
    PlayerStats* stats = PlayerStats::Instance();
    // The pending flag lets the blade be granted once; later level changes stop here.
    if (!stats || stats->Level() <= 1 || !willActivatePermanentMegaBlade) return;
    willActivatePermanentMegaBlade = false;
    ActivatePermanenetMegaBlade();
}

void VehiclePowerUp::Update() {
    const float dt = engine::Time::deltaTime();
    // The magnet's row is missing on purpose: its timer runs on the loader, and advancing it here
    // too would make it run out early.
    for (PowerEvent* row : {noCooldownEvent.get(), megaBladeEvent.get(), boomerangEvent.get()})
        if (row) row->OnUpdate(dt);
    if (engine::Input::GetKeyDown(engine::KeyCode::N)) PowerUp(PowerType::NoCooldown, false, false);
    if (engine::Input::GetKeyDown(engine::KeyCode::M)) PowerUp(PowerType::MegaBlade, false, false);
    if (engine::Input::GetKeyDown(engine::KeyCode::V)) PowerUp(PowerType::Boomerang, false, false);
}

void VehiclePowerUp::PowerUp(PowerType type, bool isExtended, bool isBoomerangTask) {
    // The magnet belongs to the loader and is refused here like a type without a row.
    PowerEvent* row = type == PowerType::Magnet ? nullptr : Row(type);
    if (!row) {
        engine::Log::Warning("VehiclePowerUp: no harvester power row for {}", engine::EnumName(type));
        return;
    }
    // Only the first power changes the head. One started while another runs, or on top of the
    // owned mega blade, gets its timer and the start effect but no head of its own.
    if (!isPower) {
        if (HarvesterVisual* normal = normalVisual.Get()) normal->gameObject()->SetActive(false);
        Show(VisualOf(type), true);
    }
    if (engine::ParticleSystem* fx = powerUpEffect.Get()) fx->Play();
    isPower = true;
    // The row is shared with the configuration and can outlive this component, so its callback
    // holds a Ref and does nothing once the component is gone.
    engine::Ref<VehiclePowerUp> self(this);
    row->PowerUp(
        [self](PowerEvent& ended) {
            if (VehiclePowerUp* p = self.Get()) p->EndHandler(ended);
        },
        isBoomerangTask ? kBoomerangTaskExtra : 0.0f);
    OnPowerUp.Raise(*row, true, isExtended, false);
}

void VehiclePowerUp::EndHandler(PowerEvent& row) {
    if (permanentMegaBlade_ && row.Type == PowerType::MegaBlade) {
        // A timed mega blade ran out on top of the owned one: the owned one stays.
        row.callback = nullptr;
        row.PermanentPowerUp();
        return;
    }
    const bool anyRunning = AnyRunning(_events);
    // The owned mega blade keeps its head up, so a later power shows no second head beside it.
    isPower = anyRunning || permanentMegaBlade_;
    // Heads change back only after the last row ends. If a boomerang starts first and a
    // no-cooldown overlaps it, the boomerang head stays up until both have run out.
    if (!anyRunning) {
        for (HarvesterVisual* v :
             {powerUpMegaBladeVisual.Get(), powerUpNoCooldownVisual.Get(), powerUpBoomerangVisual.Get()})
            Show(v, false);
        if (permanentMegaBlade_) {
            Show(powerUpMegaBladeVisual.Get(), true);
        } else if (HarvesterVisual* normal = normalVisual.Get()) {
            normal->gameObject()->SetActive(true);
        }
    }
    // Raised after isPower and the heads are settled, so listeners see the final state.
    OnPowerUp.Raise(row, false, false, false);
    MegaBladePowerUpAdButtonController::FinishPowerUp();
}

void VehiclePowerUp::CancelPowerUps(bool cooldown, bool megablade, bool boomerang) {
    (void)megablade;  // owned: never cancelled
    if (boomerang && boomerangEvent) boomerangEvent->CancelPowerUp();
    if (cooldown && noCooldownEvent) noCooldownEvent->CancelPowerUp();
}

// The mega blade is left out, so the owned one carries over into the new day.
void VehiclePowerUp::NextDay() {
    if (noCooldownEvent) noCooldownEvent->CancelPowerUp();
    if (boomerangEvent) boomerangEvent->CancelPowerUp();
}

void VehiclePowerUp::HandleRewardedAd(AdType type, const Monetization::AdValues& values) {
    PowerType power;
    if (type == AdType::POWERUP_EXTEND_NOCOOLDOWN)
        power = PowerType::NoCooldown;
    else if (type == AdType::POWERUP_EXTEND_BOOMERANG)
        power = PowerType::Boomerang;
    else
        return;
    // The offer hands back its row; a payload that is not one of ours falls back to the type.
    PowerEvent* row = nullptr;
    // The payload must be the very same row object and match the ad's type; a boomerang ad that
    // carries the no-cooldown row ends up with the boomerang row.
    if (auto* sent = Monetization::AdValue<std::shared_ptr<PowerEvent>>(values, 0))
        for (auto& r : _events)
            if (r && r == *sent && r->Type == power) row = r.get();
    if (!row) row = Row(power);
    if (!row) return;
    // The power ran out before the reward arrived, so it is started again and its cooldown is then
    // replaced by kLateExtension.
    if (!row->isPower) {
        PowerUp(power, true, false);
        row->SetCooldown(kLateExtension);
        return;
    }
    // Read before counter and cooldown are overwritten. With 4 s remaining and a PowerupRVTime of
    // 30, the cooldown becomes 34, counted from zero again.
    const float remaining = row->TimeRemaining();
    row->counter = 0;
    row->cooldown = remaining + static_cast<float>(RecordConfig().PowerupRVTime);
}

}  // namespace VehicleEngine
