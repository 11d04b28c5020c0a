#pragma once
// Haptics: preset patterns, a constant vibration and stop.
#include <functional>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/platform/PlatformService.h"

namespace engine {

enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};

class Haptics : public PlatformService {
public:
    virtual void Play(HapticPreset preset) = 0;
    // Intensity and sharpness 0..1; runs for `duration` seconds unless stopped.
    virtual void StartContinuous(float intensity, float sharpness, float duration) = 0;
    virtual void Stop() = 0;
    virtual bool IsContinuousActive() const = 0;
};

// Shared by the headless and desktop forms: keeps the constant vibration's remaining time.
class HapticsBase : public Haptics {
public:
    bool IsContinuousActive() const override { return remaining_ > 0; }
    void Tick(float unscaledDt) override;

protected:
    // Clamped values; false when the request does nothing (no time left).
    bool BeginContinuous(float& intensity, float& sharpness, float& duration);
    void EndContinuous() { remaining_ = 0; }

private:
    float remaining_ = 0;
};

// Headless: records every call so tests can assert what was felt.
class RecordingHaptics final : public HapticsBase {
public:
    enum class Kind { Preset, Continuous, Stop };
    struct Call {
        Kind kind;
        HapticPreset preset = HapticPreset::LightImpact;
        float intensity = 0, sharpness = 0, duration = 0;
    };

    void Play(HapticPreset preset) override;
    void StartContinuous(float intensity, float sharpness, float duration) override;
    void Stop() override;

    const std::vector<Call>& calls() const { return calls_; }
    size_t Count(Kind kind) const;
    void Clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

// Desktop: a rumble on a game controller. `rumble(low, high, milliseconds)` is supplied by the
// front end and returns false when no controller can rumble; then nothing happens.
class RumbleHaptics final : public HapticsBase {
public:
    using Rumble = std::function<bool(float low, float high, int milliseconds)>;
    explicit RumbleHaptics(Rumble rumble = {}) : rumble_(std::move(rumble)) {}
    void SetRumble(Rumble rumble) { rumble_ = std::move(rumble); }

    void Play(HapticPreset preset) override;
    void StartContinuous(float intensity, float sharpness, float duration) override;
    void Stop() override;

    struct Pulse {
        float low, high;
        int milliseconds;
    };
    static Pulse PulseOf(HapticPreset preset);

private:
    bool Send(float low, float high, int ms);
    Rumble rumble_;
};

}  // namespace engine

TY_ENUM(engine::HapticPreset, {engine::HapticPreset::Selection, "Selection"},
        {engine::HapticPreset::Success, "Success"}, {engine::HapticPreset::Warning, "Warning"},
        {engine::HapticPreset::Failure, "Failure"}, {engine::HapticPreset::LightImpact, "LightImpact"},
        {engine::HapticPreset::MediumImpact, "MediumImpact"},
        {engine::HapticPreset::HeavyImpact, "HeavyImpact"},
        {engine::HapticPreset::RigidImpact, "RigidImpact"}, {engine::HapticPreset::SoftImpact, "SoftImpact"});
