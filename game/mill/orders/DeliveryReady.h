#pragma once
// Runs set-up work once the map's delivered content has loaded: at the delivery manager's first
// "not loading" notice or, when nothing was asked of it, once it is idle; at once without one.
#include <functional>
#include <memory>

#include "engine/core/Engine.h"

namespace orders {
void WhenDeliveryDone(engine::Component* owner, std::function<void()> fn);
}
