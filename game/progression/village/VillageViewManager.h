#pragma once
// The switch between the factory view and the village view.
//
// For now its two signals only; the camera move comes with the village.
#include "game/foundation/Singleton.h"

class VillageViewManager : public Singleton<VillageViewManager> {
public:
    // The camera starts moving to the village (seconds the move takes).
    engine::Event<float> OnTranslateToVillageStarted;
    // The move to or from the village ended; false: the factory view is back.
    engine::Event<bool> OnViewChanged;

    static void Describe(engine::TypeBuilder<VillageViewManager>&) {}
};
