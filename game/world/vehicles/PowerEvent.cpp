#include "game/world/vehicles/PowerEvent.h"

#include "game/progression/tasks/LevelTaskManager.h"

namespace VehicleEngine {
namespace {
bool BoomerangTaskIsCurrent() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    const auto* current = tasks ? tasks->currentLevelTaskStatEvent.get() : nullptr;
    // No current task counts as "not the boomerang task".
    return current && current->Stat && current->Stat->Type == TaskType::USE_BOOMERANG;
}
}  // namespace

void PowerEvent::RunCallback() {
    // A copy: the handler may start the row again and replace its own callback.
    if (auto cb = callback) cb(*this);
}

void PowerEvent::PowerUp(std::function<void(PowerEvent&)> onEnd, float extraTime) {
    callback = std::move(onEnd);
    isPower = true;
    cooldown += Cooldown + extraTime;
}

void PowerEvent::OnUpdate(float deltaTime) {
    if (!isPower) return;
    counter += deltaTime;
    if (counter < cooldown) return;
    if (Type == PowerType::Boomerang && BoomerangTaskIsCurrent()) {
        counter -= 3.0f;
        return;
    }
    isPower = false;
    counter = cooldown = 0;
    RunCallback();
}

void PowerEvent::CancelPowerUp() {
    isPower = false;
    counter = cooldown = 0;
    RunCallback();
}

void PowerEvent::SetCooldown(float seconds) {
    if (!isPower) return;
    counter = 0;
    cooldown = seconds;
}

void PowerEvent::PermanentPowerUp() { isPower = true; }

}  // namespace VehicleEngine
