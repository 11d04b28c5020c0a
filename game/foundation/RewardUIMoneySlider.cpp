/*
 * Turns elapsed real time into a pointer position from 0 to 1, and that position into a segment's
 * multiplier. OnEnable restarts the sweep and Update moves it until Stop; an empty segment list
 * never starts it and leaves the multiplier alone.
 */
#include "game/foundation/RewardUIMoneySlider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"

TY_REGISTER(RewardUIMoneySlider);

void RewardUIMoneySlider::ChangeMultiplier(float value) {
    multiplier = value;
    if (engine::Text* t = label.Get()) t->text = "x" + std::to_string(static_cast<int>(value));
    OnMultiplierChanged.Raise(value);
}

float RewardUIMoneySlider::SweepPosition(double seconds, float sweepTime) {
    if (sweepTime <= 0) return 0;
    // One cycle is a sweep there and back, 0 to 2. With a sweepTime of 1.2, 1.8 seconds gives 1.5,
    // which folds back to 0.5.
    const double cycle = std::fmod(std::max(0.0, seconds) / sweepTime, 2.0);
    return static_cast<float>(cycle <= 1.0 ? cycle : 2.0 - cycle);
}

int RewardUIMoneySlider::MultiplierAt(float position) const {
    if (multipliers.empty()) return std::max(1, static_cast<int>(multiplier));
    const int n = static_cast<int>(multipliers.size());
    // With 4 segments, 0.5 gives index 2; the right end, 1.0, gives 4 and is clamped to 3.
    const int index = std::clamp(static_cast<int>(position * static_cast<float>(n)), 0, n - 1);
    return std::max(1, multipliers[static_cast<size_t>(index)]);
}

void RewardUIMoneySlider::OnEnable() {
    elapsed_ = 0;
    running_ = !multipliers.empty();
    if (running_) Place(0);
}

void RewardUIMoneySlider::Update() {
    if (!running_) return;
    // Real time: the reward screen holds the game clock at 0.
    elapsed_ += engine::Time::unscaledDeltaTime();
    Place(SweepPosition(elapsed_, sweepTime));
}

void RewardUIMoneySlider::Place(float position) {
    if (engine::Transform* p = pointer.Get()) {
        const engine::Transform* b = bar.Get();
        const float width = b ? b->rect().sizeDelta.x : 0.0f;
        // Measured from the bar's middle: on a width of 400, position 0.25 is -100.
        p->rect().anchoredPosition.x = (position - 0.5f) * width;
    }
    const int m = MultiplierAt(position);
    // Listeners hear a change of value, not every frame.
    if (static_cast<float>(m) != multiplier) ChangeMultiplier(static_cast<float>(m));
}
