#pragma once
// The reward multiplier picked on the level-up screen: a pointer sweeps to and fro over a bar of
// segments, each a whole multiplier; the segment under the pointer is the multiplier a video
// would pay.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"

class RewardUIMoneySlider : public engine::Component {
public:
    engine::Event<float> OnMultiplierChanged;

    std::vector<int> multipliers;  // the segments, left to right; empty: a fixed multiplier
    engine::Ref<engine::Transform> bar;      // its width is the sweep
    engine::Ref<engine::Transform> pointer;  // moved along the bar
    engine::Ref<engine::Text> label;         // "x" + the multiplier under the pointer
    float sweepTime = 1.2f;                  // real seconds from one end to the other

    static void Describe(engine::TypeBuilder<RewardUIMoneySlider>& t) {
        t.Field("multiplier", &RewardUIMoneySlider::multiplier)
            .Field("multipliers", &RewardUIMoneySlider::multipliers)
            .Field("bar", &RewardUIMoneySlider::bar)
            .Field("pointer", &RewardUIMoneySlider::pointer)
            .Field("label", &RewardUIMoneySlider::label)
            .Field("sweepTime", &RewardUIMoneySlider::sweepTime);
    }

    float Multiplier() const { return multiplier; }
    void ChangeMultiplier(float value);

    // The sweep restarts from the left each time the slider shows and stops when asked (the
    // video button took the multiplier), so the amount shown stays the amount paid.
    void OnEnable() override;
    void Update() override;
    void Stop() { running_ = false; }
    bool Running() const { return running_; }
    // Where the pointer is, 0 (left) to 1 (right), after `seconds` of sweeping.
    static float SweepPosition(double seconds, float sweepTime);
    // The segment's multiplier at `position` (0 to 1).
    int MultiplierAt(float position) const;

private:
    void Place(float position);
    float multiplier = 1;
    double elapsed_ = 0;
    bool running_ = false;
};
