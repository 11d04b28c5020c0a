#pragma once
// What is left of the mega blade video button while every player owns the mega blade: the
// flag that a video granted a harvester power, which keeps the forest's pickup timer at zero,
// and its view, hidden for good.
#include "engine/core/Engine.h"
#include "game/foundation/ui/UIViewer.h"

class MegaBladePowerUpAdButtonController : public engine::Component {
public:
    static inline bool AdPowerUpActive = false;
    // Called at the end of every harvester power-up.
    static void FinishPowerUp() {
        if (AdPowerUpActive) AdPowerUpActive = false;
    }

    engine::Ref<UIViewer> view;

    static void Describe(engine::TypeBuilder<MegaBladePowerUpAdButtonController>& t) {
        t.Field("view", &MegaBladePowerUpAdButtonController::view);
    }

    void Start() override;
};
