/*
 * Starts and ends the loader's timed powers and shows its rocket wings and extra-capacity parts.
 * Start takes the power rows from the config, PowerUp starts one and hands it EndHandler, and
 * Update advances the magnet row. A new day or an opened garage cuts powers short through
 * CancelPowerUp. Listeners hear of a start and an end through OnPowerUpLoader. The rocket's ad
 * timer runs apart from the rows and reports back through the ad manager's OnReset.
 */
#include "game/world/vehicles/VehicleLoaderPowerUp.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdTimerManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/progression/days/DayManager.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/customization/Garage.h"

TY_REGISTER(VehicleEngine::VehicleLoaderPowerUp);
TY_REGISTER(VehicleEngine::VehicleLoaderPowerUpMaxCapacityModelController);

namespace VehicleEngine {

using engine::Tween;

void VehicleLoaderPowerUpMaxCapacityModelController::Show() {
    gameObject()->SetActive(true);
    transform()->SetLocalScale(engine::Vector3(0));
    // Also stops a shrink begun by Hide, which would otherwise go on to switch the part off.
    Tween::Kill(transform());
    Tween::Scale(transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
}

void VehicleLoaderPowerUpMaxCapacityModelController::Hide() {
    Tween::Kill(transform());
    // The part is switched off only after the 0.2 s shrink, and may have been destroyed by then.
    engine::Ref<engine::GameObject> self(gameObject());
    Tween::Scale(transform(), 0.0f, 0.2f).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

void VehicleLoaderPowerUp::Awake() {
    vehicleLoader = GetComponent<VehicleLoader>();
    if (auto* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.Subscribe(this, &VehicleLoaderPowerUp::HandleRewardedAd);
        ads->OnReset.Subscribe(this, &VehicleLoaderPowerUp::HandleReset);
    }
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, &VehicleLoaderPowerUp::NextDay);
    if (auto* garage = Customization::Garage::Instance())
        garage->OnOpened.Subscribe(this, &VehicleLoaderPowerUp::GarageOpened);
}

void VehicleLoaderPowerUp::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.UnsubscribeAll(this);
        ads->OnReset.UnsubscribeAll(this);
    }
    if (auto* garage = Customization::Garage::Instance()) garage->OnOpened.UnsubscribeAll(this);
}

void VehicleLoaderPowerUp::Start() {
    _events = RecordConfig().PowerupEvents;
    magnetEvent = nullptr;
    for (auto& row : _events)
        if (row && row->Type == PowerType::Magnet) {
            magnetEvent = row;
            break;
        }
    // Both boosts are owned by every player.
    _isPermanentRocket = true;
    if (engine::GameObject* wings = rocketWings.Get()) wings->SetActive(true);
    isMaxCapacity = true;
    ShowMaxCapacityModel();
}

void VehicleLoaderPowerUp::Update() {
    // Only the magnet row is advanced here; this component does not drive the others.
    if (PowerEvent* row = magnetEvent.get()) row->OnUpdate(engine::Time::deltaTime());
    if (engine::Input::GetKeyDown(engine::KeyCode::B)) PowerUp(PowerType::Magnet, false);
}

void VehicleLoaderPowerUp::PowerUp(PowerType type, bool) {
    PowerEvent* row = nullptr;
    for (auto& r : _events)
        if (r && r->Type == type) row = r.get();
    // Without a row for the type nothing starts: no pulse, no effect and no event.
    if (!row) {
        engine::Log::Warning("VehicleLoaderPowerUp: no power row for {}", engine::EnumName(type));
        return;
    }
    engine::Transform* t = transform();
    // The instance id in the name means that a restart kills this loader's own pulse only. The
    // sequence ends at scale 1 after 0.3 s, so an interrupted pulse leaves no lasting change of
    // size.
    const std::string pulse = "PowerPulse_" + std::to_string(GetInstanceID());
    Tween::KillId(pulse);
    Tween::Sequence()
        .Append(Tween::Scale(t, 1.1f, 0.1f))
        .Append(Tween::Scale(t, 0.9f, 0.1f))
        .Append(Tween::Scale(t, 1.0f, 0.1f))
        .SetId(pulse);
    if (engine::ParticleSystem* fx = powerUpEffect.Get()) fx->Play();
    // The pull shows while the magnet runs; the end handler stops it.
    if (type == PowerType::Magnet)
        if (engine::ParticleSystem* fx = magnetEffect.Get()) fx->Play();
    isPower = true;
    // The rows come from the shared config and can outlive this component, so the handler checks a
    // reference instead of holding a bare pointer.
    engine::Ref<VehicleLoaderPowerUp> self(this);
    row->PowerUp(
        [self](PowerEvent& ended) {
            if (VehicleLoaderPowerUp* p = self.Get()) p->EndHandler(ended);
        },
        0.0f);
    OnPowerUpLoader.Raise(*row, MagnetActive());
}

void VehicleLoaderPowerUp::EndHandler(PowerEvent& row) {
    // Worked out from the rows instead of simply cleared, because another power may still be
    // running.
    isPower = AnyRunning(_events);
    if (!isPower)
        if (engine::ParticleSystem* fx = magnetEffect.Get()) fx->Stop();
    if (VehicleLoader* loader = vehicleLoader.Get()) loader->CheckCapacity();
    OnPowerUpLoader.Raise(row, MagnetActive());
}

void VehicleLoaderPowerUp::NextDay() {
    // Empty until Start has run, and when the config has no magnet row.
    if (magnetEvent) magnetEvent->CancelPowerUp();
}

void VehicleLoaderPowerUp::GarageOpened(bool opened) {
    if (!opened) return;
    // Every row of the shared array: the harvester's timed powers end too; the owned mega
    // blade has no end handler and stays.
    const auto rows = _events;
    // Walks a copy, because cancelling can run EndHandler and through it listeners, which must not
    // disturb the loop.
    for (auto& row : rows)
        if (row) row->CancelPowerUp();
}

void VehicleLoaderPowerUp::HandleRewardedAd(AdType type, const Monetization::AdValues& values) {
    if (type != AdType::LOADER_SPEED_ROCKET_REWARD) return;
    const auto duration = Monetization::AdNumber(values, 0);
    if (!duration || *duration <= 0) {
        engine::Log::Warning("VehicleLoaderPowerUp: rocket reward without a duration");
        return;
    }
    if (engine::GameObject* wings = rocketWings.Get()) wings->SetActive(true);
    // The end of the timer goes out as OnReset, so other subscribers hear of it as well as
    // HandleReset. The lambda captures nothing and so does not depend on this component still
    // existing.
    if (AdTimerManager* timers = AdTimerManager::Instance())
        timers->ActivateTimer(AdType::LOADER_SPEED_ROCKET_REWARD, static_cast<float>(*duration), 1,
                              AdTimerManager::kWarningDuration, [] {
                                  if (auto* ads = Monetization::AdManager::Instance())
                                      ads->OnReset.Raise(AdType::LOADER_SPEED_ROCKET_REWARD,
                                                         Monetization::AdValues{1});
                              });
}

void VehicleLoaderPowerUp::HandleReset(AdType type, const Monetization::AdValues&) {
    // Start sets the permanent flag, so from then on the wings stay on when a rocket timer runs
    // out.
    if (type != AdType::LOADER_SPEED_ROCKET_REWARD || _isPermanentRocket) return;
    if (engine::GameObject* wings = rocketWings.Get()) wings->SetActive(false);
}

void VehicleLoaderPowerUp::ShowMaxCapacityModel() {
    for (auto& part : maxCapObjs)
        if (auto* p = part.Get()) p->Show();
}

void VehicleLoaderPowerUp::HideMaxCapacityModel() {
    for (auto& part : maxCapObjs)
        if (auto* p = part.Get()) p->Hide();
}

}  // namespace VehicleEngine
