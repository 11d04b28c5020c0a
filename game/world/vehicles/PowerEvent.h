#pragma once
// A power-up kind and its length. The configuration's rows double as the running timers, so
// every holder (harvester, loader, HUD, extension offer) must keep the configuration's own row
// object, never a copy: GameConfig hands them out as shared pointers.
#include <functional>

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

    // Only the configured fields come from content; the timers always start stopped.
    static void Describe(engine::TypeBuilder<PowerEvent>& t) {
        t.Field("Type", &PowerEvent::Type).Field("Cooldown", &PowerEvent::Cooldown);
    }
};

}  // namespace VehicleEngine
