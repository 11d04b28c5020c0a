/*
 * Hands trigger contacts to the InteractionController that Awake finds among the children.
 */
#include "game/world/items/InteractionPointController.h"

#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(InteractionPointController);
TY_REGISTER(OfficeInteractionPointController);

void InteractionPointController::Awake() {
    _interactionController = GetComponentInChildren<InteractionController>(true);
}

void InteractionPointController::TriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    InteractionController* zone = _interactionController.Get();
    // Entering needs a VehicleLoader above the tagged collider, because the zone reads that
    // vehicle's speed. Leaving passes no vehicle, so the tag is enough there.
    auto* loader = other->GetComponentInParent<VehicleEngine::VehicleLoader>(true);
    if (zone && loader) zone->OnEnter(loader);
}

void InteractionPointController::TriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    if (InteractionController* zone = _interactionController.Get()) zone->OnExit();
}
