#pragma once
// The reward multiplier picked on the level-up screen.
#include "engine/core/Engine.h"

class RewardUIMoneySlider : public engine::Component {
public:
    engine::Event<float> OnMultiplierChanged;

    static void Describe(engine::TypeBuilder<RewardUIMoneySlider>& t) {
        t.Field("multiplier", &RewardUIMoneySlider::multiplier);
    }

    float Multiplier() const { return multiplier; }
    void ChangeMultiplier(float value) {
        multiplier = value;
        OnMultiplierChanged.Raise(value);
    }

private:
    float multiplier = 1;
};
