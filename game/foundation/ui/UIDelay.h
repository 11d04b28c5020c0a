#pragma once
// Delayed steps of the screens run on the shared Timer. Without a GameManager in the scene they
// fall back to the owner's own delayed call (game time), so nothing is dropped.
#include <functional>

#include "engine/core/Engine.h"

namespace ui_delay {

// `fn` runs after `seconds` unless `owner` is destroyed first.
void After(engine::Component* owner, float seconds, std::function<void()> fn, bool unscaled = false);

}  // namespace ui_delay
