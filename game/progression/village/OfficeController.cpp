/*
 * Opens the office screen for a vehicle that stops at the office and lights the badge while this
 * map has rent waiting. The trigger passes the vehicle to the interaction zone, whose OnInteracted
 * leads to Open. `isOpen` is set when the screen opens and cleared when the vehicle leaves, so
 * closing the screen inside the zone does not bring it back.
 */
#include "game/progression/village/OfficeController.h"

#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/progression/village/OfficeUI.h"
#include "game/progression/village/RentManager.h"
#include "game/progression/village/VillageManager.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(BuildingSystem::Office::OfficeController);

namespace BuildingSystem::Office {

namespace {
void Toast(const char* text) {
    if (FloatingUI* toast = FloatingUI::Instance()) toast->Show(text, 150, 0);
}
}  // namespace

void OfficeController::Awake() {
    interaction = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, &OfficeController::Open);
    if (RentManager* rents = RentManager::Instance()) rents->OnRenting.Subscribe(this, &OfficeController::RentEvent);
}

// OnRenting reports later changes; the badge's first state is read here, as zero when there is no
// rent manager.
void OfficeController::Start() {
    RentManager* rents = RentManager::Instance();
    RentEvent(rents ? rents->GetRent(MapSystem::MapTransition::Current()) : 0);
}

void OfficeController::RentEvent(int rent) {
    if (engine::GameObject* badge = notification.Get()) badge->SetActive(rent > 0);
}

void OfficeController::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    auto* loader = other->GetComponentInParent<VehicleEngine::VehicleLoader>(true);
    if (!loader) return;
    if (InteractionController* zone = interaction.Get()) zone->OnEnter(loader);
}

void OfficeController::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    if (!other->GetComponentInParent<VehicleEngine::VehicleLoader>(true)) return;
    isOpen = false;
    if (InteractionController* zone = interaction.Get()) zone->OnExit();
}

void OfficeController::Open() {
    // Once the tutorial's house has been chosen, and until its rent step starts or is completed,
    // the driver gets a hint instead of the screen.
    if (const TutorialManager* tutorial = TutorialManager::Instance();
        tutorial && tutorial->EventIsCompleted("OfficeUI") && tutorial->EventIsCompleted("AddBuildingUI") &&
        !tutorial->EventIsActive("RentBuildingUI") && !tutorial->EventIsCompleted("RentBuildingUI")) {
        Toast(kFinishHouse);
        return;
    }
    if (isOpen) return;
    // Both toasts return before `isOpen` is set, so another interaction in the same stay can show
    // them again.
    if (const VillageManager* village = VillageManager::Instance();
        village && village->CheckSpecialCompleted(MapSystem::MapTransition::Current())) {
        Toast(kVillageCompleted);
        return;
    }
    isOpen = true;
    if (UI::OfficeUI* office = UI::OfficeUI::Instance()) office->ShowView();
}

}  // namespace BuildingSystem::Office
