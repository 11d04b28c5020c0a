#pragma once
// A power-up kind and its length. The configuration's rows double as the running timers, so
// every holder (harvester, loader, HUD, extension offer) must keep the configuration's own row
// object, never a copy: GameConfig hands them out as shared pointers.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FieldCodecs.h"

// Magnet belongs to the loader, the others to the harvester.
enum class PowerType : int { NoCooldown = 0, MegaBlade = 1, Magnet = 2, Boomerang = 3 };

TY_ENUM(PowerType, {PowerType::NoCooldown, "NoCooldown"}, {PowerType::MegaBlade, "MegaBlade"},
        {PowerType::Magnet, "Magnet"}, {PowerType::Boomerang, "Boomerang"});

namespace VehicleEngine {

struct PowerEvent {
    // Run-time: the end handler of the last activation; it stays attached after the end.
    std::function<void(PowerEvent&)> callback;
    PowerType Type = PowerType::NoCooldown;  // configured
    float Cooldown = 0;                      // configured: seconds one activation adds
    bool isPower = false;                    // run-time: running
    float counter = 0;                       // run-time: seconds since the timer was last reset
    float cooldown = 0;                      // run-time: total seconds of the current activation

    // Starts a stopped row for Cooldown + extraTime, or adds that much to a running one.
    void PowerUp(std::function<void(PowerEvent&)> onEnd, float extraTime);
    // One frame of the timer; at the end the callback runs once (a boomerang is held open in
    // 3 s steps while the current level task asks for boomerang use).
    void OnUpdate(float deltaTime);
    // Ends now; the callback runs even when the row was not running.
    void CancelPowerUp();
    // Restarts a running row's timer with a new length.
    void SetCooldown(float seconds);
    // Running without a timer: the next OnUpdate clears it again without a callback.
    void PermanentPowerUp();
    float TimeRemaining() const { return cooldown - counter; }
    bool IsPower() const { return isPower; }

private:
    void RunCallback();

public:
    // Only the configured fields come from content; the timers always start stopped.
    static void Describe(engine::TypeBuilder<PowerEvent>& t) {
        t.Field("Type", &PowerEvent::Type).Field("Cooldown", &PowerEvent::Cooldown);
    }
};

// Whether any row of the shared array runs (both vehicles' rows count).
inline bool AnyRunning(const std::vector<std::shared_ptr<PowerEvent>>& rows) {
    for (const auto& r : rows)
        if (r && r->isPower) return true;
    return false;
}

}  // namespace VehicleEngine
