#pragma once
// The realtor office in the yard: standing still in its zone opens the office screen (once per
// stay); its badge shows whether rent waits on this map.
#include "engine/physics/Collider.h"
#include "game/world/items/InteractionController.h"

namespace BuildingSystem::Office {

class OfficeController : public engine::Component {
public:
    static constexpr const char* kFinishHouse = "Finish building a house";
    static constexpr const char* kVillageCompleted = "Village Completed!";

    engine::Ref<engine::GameObject> notification;
    engine::Ref<engine::Transform> border;
    engine::Ref<InteractionController> interaction;
    bool isOpen = false;

    static void Describe(engine::TypeBuilder<OfficeController>& t) {
        t.Field("notification", &OfficeController::notification).Field("border", &OfficeController::border);
    }

    void Open();
    void RentEvent(int rent);

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace BuildingSystem::Office
