/*
 * Every request passes two gates before it reaches the platform's haptics: the player's setting,
 * then a running engine with a device. When either is missing the call does nothing, so callers
 * need no checks of their own. The device is looked up on each call and not kept.
 */
#include "game/foundation/Vibration.h"

#include "engine/platform/Platform.h"
#include "game/foundation/Settings.h"

Vibration* Vibration::Instance() {
    static Vibration* instance = new Vibration();  // lives for the process
    return instance;
}

bool Vibration::Allowed() {
    Settings* s = Settings::Instance();
    return !s || s->IsVibration();
}

engine::Haptics* Vibration::Device() {
    return engine::Engine::TryCurrent() ? &engine::Platform().haptics() : nullptr;
}

void Vibration::Haptic(engine::HapticPreset hapticTypes, const engine::Component*) {
    if (!Allowed()) return;
    if (engine::Haptics* h = Device()) h->Play(hapticTypes);
}

void Vibration::StartContinuous(float intensity, float sharpness, float duration, const engine::Component*) {
    if (!Allowed()) return;
    if (engine::Haptics* h = Device()) h->StartContinuous(intensity, sharpness, duration);
}

void Vibration::StopContinuous() {
    if (!Allowed()) return;
    if (engine::Haptics* h = Device()) h->Stop();
}
