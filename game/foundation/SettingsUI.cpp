/*
 * Keeps the popup's controls in step with Settings. Start copies the stored switches into the
 * toggles and then subscribes to them, so later changes by the player reach Settings through the
 * on and off handlers. The privacy button's visibility is worked out at Start and again at each
 * Show.
 */
#include "game/foundation/SettingsUI.h"

#include "engine/platform/Platform.h"
#include "game/foundation/Settings.h"
#include "game/foundation/Vibration.h"

TY_REGISTER(SettingsUI);

namespace {
void Tap(const engine::Component* caller) {
    Vibration::Instance()->Haptic(engine::HapticPreset::LightImpact, caller);
}
}  // namespace

void SettingsUI::Start() {
    viewer_ = GetComponent<UIViewer>();
    Settings* settings = Settings::Instance();
    // Without Settings the toggles show on, the same default its getters use.
    const bool vibration = settings ? settings->IsVibration() : true;
    const bool sound = settings ? settings->IsSound() : true;
    // The toggles' on and off events drive the switches; setting them here must not.
    if (engine::Toggle* t = vibrationToggle.Get()) {
        t->SetIsOnWithoutNotify(vibration);
        t->onValueChanged.Subscribe(this, [this](bool on) { on ? VibrationOn() : VibrationOf(); });
    }
    if (engine::Toggle* t = soundToggle.Get()) {
        t->SetIsOnWithoutNotify(sound);
        t->onValueChanged.Subscribe(this, [this](bool on) { on ? SoundOn() : SoundOff(); });
    }
    RefreshGdpr();
}

void SettingsUI::RefreshGdpr() {
    Settings* settings = Settings::Instance();
    // Uses the stored region, whereas OnClickGdpr asks the platform again before opening its
    // screen.
    if (engine::GameObject* b = gdprButton.Get()) b->SetActive(settings && settings->IsGdprProtectedRegion());
}

void SettingsUI::Show() {
    RefreshGdpr();
    if (UIViewer* v = viewer_.Get()) v->ShowView();
}

void SettingsUI::Hide() {
    if (UIViewer* v = viewer_.Get()) v->HideView();
}

void SettingsUI::VibrationOn() {
    // The switch is set before Tap, so vibration is already on when the haptic is requested.
    // VibrationOf plays none.
    if (Settings* s = Settings::Instance()) s->SetVibration(true);
    Tap(this);
}

void SettingsUI::VibrationOf() {
    if (Settings* s = Settings::Instance()) s->SetVibration(false);
}

void SettingsUI::SoundOn() {
    if (Settings* s = Settings::Instance()) s->SetSound(true);
    Tap(this);
}

void SettingsUI::SoundOff() {
    if (Settings* s = Settings::Instance()) s->SetSound(false);
    Tap(this);
}

void SettingsUI::OnClickGdpr() {
    auto& privacy = engine::Platform().privacy();
    if (privacy.IsProtectedRegion()) privacy.OpenSettingsScreen();
}
