#pragma once
// The engine hum of the player's vehicles: louder with the stick, faded out when parked.
#include <algorithm>

#include "engine/core/Time.h"
#include "engine/platform/AudioSource.h"
#include "engine/tween/Tween.h"

namespace VehicleEngine {

// Moves the volume toward clamp(|input|, 0.2, 0.6) by at most 2 per second.
inline void FollowEngineSound(engine::AudioSource* sound, engine::Vector2 input) {
    if (!sound) return;
    const float target = std::clamp(glm::length(input), 0.2f, 0.6f);
    sound->SetVolume(engine::math::MoveTowards(sound->volume(), target, 2 * engine::Time::deltaTime()));
}

inline void FadeOutEngineSound(engine::AudioSource* sound) {
    if (!sound) return;
    engine::Ref<engine::AudioSource> keep(sound);
    engine::Tween::Fade(
        sound, [keep] { return keep ? keep->volume() : 0.0f; },
        [keep](float v) {
            if (keep) keep->SetVolume(v);
        },
        0.0f, 0.3f);
}

}  // namespace VehicleEngine
