/*
 * Declares a station that serves one loader at a time, with a trigger to notice it, an interaction
 * to spawn the battery and an event to announce the landing.
 */
#pragma once
// The battery dispenser: the loader stands in its zone until a battery jumps into its
// attachment slot.
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/world/items/InteractionController.h"
#include "game/world/vehicles/VehicleLoader.h"

class RechargeStationController : public engine::Component {
public:
    static constexpr const char* kBatteryTemplate = "Prefabs/Item/ForkliftBattery";
    static constexpr const char* kSlotTaken = "Attachment slot is not empty!";
    static constexpr const char* kNotReady = "Forklift is not ready for charge up!";

    engine::Event<> OnTakeBattery;
    // Where the battery appears; if unset, the station's own position is used.
    engine::Ref<engine::Transform> spawnPoint;
    engine::Ref<InteractionController> interactionController;
    // The loader that entered last; cleared on exit or, if a battery is in flight, on its landing.
    engine::Ref<VehicleEngine::VehicleLoader> vehicle;
    // True from the spawn until the battery lands, which blocks a second one.
    bool taking = false;

    static void Describe(engine::TypeBuilder<RechargeStationController>& t) {
        t.Field("spawnPoint", &RechargeStationController::spawnPoint);
        t.Method("GenerateBattery", &RechargeStationController::GenerateBattery);
    }

    void GenerateBattery();

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
