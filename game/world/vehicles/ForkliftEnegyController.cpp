/*
 * Runs a forklift's battery down while it moves and fills it again when a loader hands one over.
 * The saved record holds the energy used, so the level is worked out as BatterySize() minus that
 * amount and stored through SetCurrentEnergy, which also drives the bar, the sleep effect and the
 * automation UI's list. Awake has to bind the forklift and the record before Start works out the
 * first level. A trigger contact leads through the loader's RemoveBattery callback to
 * RechargeEnergy, which clears the used amount and sets the forklift going again.
 */
#include "game/world/vehicles/ForkliftEnegyController.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/ui/AutomationUIController.h"

TY_REGISTER(VehicleEngine::ForkliftEnegyController);

using engine::Tween;

namespace VehicleEngine {

// Times outside the keys take the nearest end colour, and no keys at all gives white. Between keys
// at 0.2 and 0.6, a time of 0.3 gives t = 0.25, a quarter of the way to the second colour. The
// search takes the first key not below the time, so it relies on ascending order.
engine::Color ColorGradient::Evaluate(float time) const {
    if (keys.empty()) return engine::Color::White();
    if (time <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i)
        if (time <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float t = span > 0 ? (time - keys[i - 1].time) / span : 1.0f;
            return engine::Color::Lerp(keys[i - 1].color, keys[i].color, t);
        }
    return keys.back().color;
}

namespace {
const GameConfig* Config() {
    DataManager* dm = DataManager::Instance();
    return dm ? dm->Config() : nullptr;
}
}  // namespace

// Without a forklift both _forklift and _data stay unset; Start then returns before setting
// started_, and Update and ConsumeEnergy do nothing.
void ForkliftEnegyController::Awake() {
    _forklift = GetComponentInParent<VehicleForklift>(true);
    VehicleForklift* f = _forklift.Get();
    if (!f) {
        engine::Log::Error("ForkliftEnegyController on '{}': no VehicleForklift among its parents", gameObject()->name());
        return;
    }
    const std::string record = f->Id() + "Energy";
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<ForkliftEnergy_Data>(record);
    // A record created here stands in when there is no DataManager or it returns none, so a
    // controller that found its forklift has a record to count in.
    if (!_data) _data = std::make_shared<ForkliftEnergy_Data>(record);
}

// The forklift's own value wins while it is positive; otherwise the configured maximum applies,
// and 0 without a configuration.
float ForkliftEnegyController::BatterySize() const {
    if (const VehicleForklift* f = _forklift.Get(); f && f->CurrentEnergy > 0) return f->CurrentEnergy;
    const GameConfig* c = Config();
    return c ? c->ForkliftMaxEnergy : 0.0f;
}

void ForkliftEnegyController::Start() {
    VehicleForklift* f = _forklift.Get();
    if (!f || !_data) return;
    f->ApplyUpgrades();  // the battery's size depends on the saved energy level
    TutorialManager* tutorial = TutorialManager::Instance();
    started_ = true;
    // While this tutorial event is active the forklift starts empty whatever the record says; the
    // record itself is left as it is.
    if (tutorial && tutorial->EventIsActive("ResawForkliftBought"))
        SetCurrentEnergy(0);
    else
        SetCurrentEnergy(BatterySize() - _data->EnergyAmount());
    // SetCurrentEnergy clears this flag on an empty battery but does not set it, so the case with
    // energy left is settled here.
    f->SetHasEnergy(_currentEnergy > 0);
    f->transform()->SetLocalScale({1, 1, 1});
}

engine::Transform* ForkliftEnegyController::FocusTransform() const {
    const VehicleForklift* f = _forklift.Get();
    return f ? f->transform() : transform();
}

// Stores the value as given, even below zero; just the bar's fraction is clamped. With a size of
// 100, a value of 25 fills a quarter of the bar and -5 shows as 0.
void ForkliftEnegyController::SetCurrentEnergy(float value) {
    _currentEnergy = value;
    VehicleForklift* f = _forklift.Get();
    if (value <= 0) {
        // A forklift whose pad is not bought yet is not on the list; it joins once it shows.
        if (gameObject()->activeInHierarchy())
            if (AutomationUIController* ui = AutomationUIController::Instance()) ui->AddForklift(this);
        if (f) {
            f->SetHasEnergy(false);
            // Paused rather than killed, so that RechargeEnergy can resume the same movement from
            // where it halted.
            Tween::Pause(f->transform());
        }
        if (engine::ParticleSystem* fx = _sleepFX.Get()) fx->Play();
    } else if (engine::ParticleSystem* fx = _sleepFX.Get()) {
        fx->Stop();
    }
    const float size = BatterySize();
    const float fraction = size > 0 ? std::clamp(value / size, 0.0f, 1.0f) : 0.0f;
    if (engine::Image* bar = _fillImage.Get()) {
        // Ends the previous fill animation first, or two tweens would write the same fill amount.
        Tween::Kill(bar);
        // The tween's functions run on later frames, when the image may be gone, so they check a
        // Ref instead of holding the raw pointer.
        engine::Ref<engine::Image> ref(bar);
        Tween::ToFloat([ref] { return ref ? ref->fillAmount() : 0.0f; },
                       [ref](float v) {
                           if (ref) ref->SetFillAmount(v);
                       },
                       fraction, 0.2f)
            .SetTarget(bar);
        // The colour jumps to its final value at once, while the fill takes 0.2 s to get there.
        bar->color = _barGradient.Evaluate(fraction);
    }
}

// The timer advances just while the forklift moves with energy left, and keeps its partial second
// through a halt. What exceeds a step is dropped: reaching 1.02 s restarts at 0, not 0.02.
void ForkliftEnegyController::Update() {
    const VehicleForklift* f = _forklift.Get();
    if (!f || !f->Moving() || _currentEnergy <= 0) return;
    _timer += engine::Time::deltaTime();
    if (_timer >= kStepTime) {
        ConsumeEnergy();
        _timer = 0;
    }
}

// With consumption off the step is skipped, not postponed, because Update resets the timer anyway.
// With size 100, 30 used and a usage of 5, the record goes to 35 and the level to 65.
void ForkliftEnegyController::ConsumeEnergy() {
    if (!allow_ || !_data) return;
    const GameConfig* c = Config();
    _data->SetEnergyAmount(_data->EnergyAmount() + (c ? c->ForkliftEnergyUsage : 0.0f));
    SetCurrentEnergy(BatterySize() - _data->EnergyAmount());
}

// Cancels a pending timed release, which would otherwise end this open-ended block early.
void ForkliftEnegyController::PreventConsumption() {
    CancelInvoke("AllowConsumption");
    allow_ = false;
}

// The call above drops an earlier timer, so the latest call alone decides when consumption
// resumes.
void ForkliftEnegyController::PreventConsumption(float timer) {
    PreventConsumption();
    Invoke("AllowConsumption", timer);
}

void ForkliftEnegyController::OnEnable() {
    // _currentEnergy is 0 until Start has run, so without started_ a full forklift would be listed
    // as empty on its first enable.
    if (started_ && _currentEnergy <= 0)
        if (AutomationUIController* ui = AutomationUIController::Instance()) ui->AddForklift(this);
}

void ForkliftEnegyController::OnDisable() {
    if (AutomationUIController* ui = AutomationUIController::Instance()) ui->RemoveForklift(this);
}

void ForkliftEnegyController::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle") || recharging_) return;
    auto* loader = other->GetComponentInParent<VehicleLoader>(true);
    if (!loader || !loader->TakeBattery()) return;
    if (_currentEnergy >= BatterySize()) return;
    TutorialManager* tutorial = TutorialManager::Instance();
    // Read before the hand-over, since CompleteEvent below reports this same step as done.
    const bool placeStep = tutorial && tutorial->EventIsActive("PlaceBattery");
    engine::Ref<ForkliftEnegyController> self(this);
    // The step completes only on a real hand-over: a missing battery object gives nothing.
    if (!loader->RemoveBattery(_energyBoxTargetTransform ? _energyBoxTargetTransform.Get() : transform(), [self] {
            if (ForkliftEnegyController* c = self.Get()) c->StartRoutine(c->RechargeEnergy());
        })) {
        engine::Log::Warning("Forklift '{}': the loader's battery is missing; no recharge", FocusTransform()->gameObject()->name());
        return;
    }
    // Set at the hand-over, before the routine may have begun, so another contact in between
    // cannot take a second battery.
    recharging_ = true;
    if (placeStep) {
        const float fx = _rechargedFX ? _rechargedFX->duration : 0.0f;
        if (AutomationUIController* ui = AutomationUIController::Instance()) ui->ForkliftWarningButtonClick(fx + 1);
    }
    if (tutorial) tutorial->CompleteEvent("PlaceBattery");
}

engine::Routine ForkliftEnegyController::RechargeEnergy() {
    recharging_ = true;
    if (engine::ParticleSystem* fx = _sleepFX.Get()) fx->Stop();
    float wait = 0;
    if (engine::ParticleSystem* fx = _rechargedFX.Get()) {
        fx->Play();
        wait = fx->duration;
    }
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("ForkliftRecharge")) item->Play();
    co_await engine::WaitForSeconds(wait);
    // The used amount is cleared before the level is set, so record and level agree; both wait
    // until the effect has played, or go ahead with a wait of 0 if there is none.
    if (_data) _data->SetEnergyAmount(0);
    SetCurrentEnergy(BatterySize());
    recharging_ = false;
    if (AutomationUIController* ui = AutomationUIController::Instance()) ui->RemoveForklift(this);
    if (VehicleForklift* f = _forklift.Get()) {
        f->SetHasEnergy(true);
        Tween::Play(f->transform());
    }
}

}  // namespace VehicleEngine
