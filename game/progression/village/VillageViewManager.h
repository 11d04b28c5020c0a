#pragma once
// The switch between the factory view and the village view.
//
// For now the switch of cameras and its two signals; the touch camera and the village screen
// come with the village.
#include "game/foundation/Singleton.h"

class VillageViewManager : public Singleton<VillageViewManager> {
public:
    // The camera starts moving to the village (seconds the move takes).
    engine::Event<float> OnTranslateToVillageStarted;
    // The move to or from the village ended; false: the factory view is back.
    engine::Event<bool> OnViewChanged;

    bool isLookingVillage = false;

    static void Describe(engine::TypeBuilder<VillageViewManager>&) {}

    bool IsAtVillage() const { return isLookingVillage; }
    // The village view when the factory shows, else the factory view again.
    void TranslateView(bool isFinalSpecial);
};
