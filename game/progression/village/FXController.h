#pragma once
// The confetti of a finished house or a bought unlock spot.
#include <vector>

#include "engine/render/ParticleSystem.h"

class FXController : public engine::Component {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> _confetties;

    static void Describe(engine::TypeBuilder<FXController>& t) { t.Field("_confetties", &FXController::_confetties); }

    void PlayBuildingFinishedFX();
    void PlayBuildingRentedFX() { PlayBuildingFinishedFX(); }
};
