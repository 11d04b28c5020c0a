/*
 * Clamps vibration requests and either records them or turns them into controller rumble pulses.
 * HapticsBase only counts down the time left of a constant vibration, from BeginContinuous through
 * Tick to zero; nothing is sent when it runs out, as the rumble pulse carries its own duration.
 * Presets leave that countdown alone.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void HapticsBase::Tick(float unscaledDt) {
    if (remaining_ > 0) remaining_ = std::max(0.0f, remaining_ - unscaledDt);
}

// Writes the clamped values back into the caller's variables, so what is recorded or sent is what
// was accepted. A new start replaces the time left: 2 seconds requested with 5 remaining leaves 2.
bool HapticsBase::BeginContinuous(float& intensity, float& sharpness, float& duration) {
    intensity = Clamp01(intensity);
    sharpness = Clamp01(sharpness);
    duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    remaining_ = duration;
    return duration > 0;
}

void RecordingHaptics::Play(HapticPreset preset) { calls_.push_back({Kind::Preset, preset}); }

void RecordingHaptics::StartContinuous(float intensity, float sharpness, float duration) {
    // A zero-length request is recorded too, as the return value is not looked at here.
    BeginContinuous(intensity, sharpness, duration);
    calls_.push_back({Kind::Continuous, HapticPreset::LightImpact, intensity, sharpness, duration});
}

void RecordingHaptics::Stop() {
    EndContinuous();
    calls_.push_back({Kind::Stop});
}

size_t RecordingHaptics::Count(Kind kind) const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [kind](const Call& c) { return c.kind == kind; }));
}

RumbleHaptics::Pulse RumbleHaptics::PulseOf(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::Selection:
            return {0.10f, 0.25f, 30};
        case HapticPreset::Success:
            return {0.30f, 0.50f, 120};
        case HapticPreset::Warning:
            return {0.50f, 0.40f, 150};
        case HapticPreset::Failure:
            return {0.70f, 0.60f, 220};
        case HapticPreset::LightImpact:
            return {0.20f, 0.30f, 40};
        case HapticPreset::MediumImpact:
            return {0.45f, 0.45f, 60};
        case HapticPreset::HeavyImpact:
            return {0.85f, 0.60f, 90};
        case HapticPreset::RigidImpact:
            return {0.40f, 0.90f, 30};
        case HapticPreset::SoftImpact:
            return {0.35f, 0.15f, 80};
    }
    // Reached only by a value outside the enum, which gives an empty pulse.
    return {0, 0, 0};
}

// An empty rumble_ is tested for first because calling an empty std::function throws.
bool RumbleHaptics::Send(float low, float high, int ms) { return rumble_ && rumble_(low, high, ms); }

void RumbleHaptics::Play(HapticPreset preset) {
    Pulse p = PulseOf(preset);
    Send(p.low, p.high, p.milliseconds);
}

void RumbleHaptics::StartContinuous(float intensity, float sharpness, float duration) {
    if (!BeginContinuous(intensity, sharpness, duration)) return;
    // Intensity drives the heavy motor, sharpness the light one.
    Send(intensity, sharpness, static_cast<int>(std::lround(std::min(duration, 60.0f) * 1000)));
}

void RumbleHaptics::Stop() {
    EndContinuous();
    Send(0, 0, 0);
}

}  // namespace engine
