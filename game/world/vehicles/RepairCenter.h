#pragma once
// The repair centre: a stand-still zone that puts a spare saw blade into the loader's
// attachment slot, for the loader to carry to the harvester.
#include "engine/physics/Collider.h"
#include "game/world/items/InteractionController.h"
#include "game/world/vehicles/VehicleLoader.h"

class RepairCenter : public engine::Component {
public:
    static constexpr const char* kBladeModel = "Prefabs/Item/Blade";
    static constexpr const char* kSlotTaken = "Attachment slot is not empty!";

    engine::Event<> OnTakeBlade;

    engine::Ref<engine::Transform> spawnPoint;
    bool isReady = true;
    engine::Ref<InteractionController> interaction;
    engine::Ref<VehicleEngine::VehicleLoader> vehicle;
    bool taking = false;

    static void Describe(engine::TypeBuilder<RepairCenter>& t) {
        t.Field("spawnPoint", &RepairCenter::spawnPoint).Field("isReady", &RepairCenter::isReady);
    }

    void GenerateBlade();

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
