/*
 * Plays a finished house's confetti, skipping references that are empty.
 */
#include "game/progression/village/FXController.h"

TY_REGISTER(FXController);

void FXController::PlayBuildingFinishedFX() {
    for (auto& fx : _confetties)
        if (engine::ParticleSystem* p = fx.Get()) p->Play();
}
