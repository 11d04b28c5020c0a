#pragma once
// Haptics for taps, landings and tree cutting. A plain process-wide object made on first use;
// it plays nothing while the player has switched vibration off.
#include "engine/core/Engine.h"
#include "engine/platform/Haptics.h"

class Vibration {
public:
    static Vibration* Instance();

    // A preset pattern (the game uses the light impact everywhere). `caller` is not used.
    void Haptic(engine::HapticPreset hapticTypes, const engine::Component* caller = nullptr);
    // A constant vibration, with no fallback pattern on devices that can't play it.
    void StartContinuous(float intensity, float sharpness, float duration,
                         const engine::Component* caller = nullptr);
    void StopContinuous();

private:
    Vibration() = default;
    // No Settings in the scene, or its vibration switch on.
    static bool Allowed();
    static engine::Haptics* Device();
};
