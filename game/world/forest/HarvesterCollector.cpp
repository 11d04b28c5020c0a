/*
 * Repeats its test for as long as a pickup stays in the trigger, so one passed over while the
 * harvester moved is taken once it stands still.
 */
#include "game/world/forest/HarvesterCollector.h"

#include "game/world/forest/Item.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/VehiclePowerUp.h"

TY_REGISTER(HarvesterCollector);

void HarvesterCollector::OnTriggerStay(engine::Collider* other) {
    VehicleEngine::VehicleHarvester* h = harvester.Get();
    VehicleEngine::VehiclePowerUp* power = vehicle.Get();
    if (!other || !h || !power || power->isPower || h->IsMoving()) return;
    if (!other->CompareTag("Item")) return;
    Item* pickup = other->GetComponentInParent<Item>();
    // Gears collect themselves after landing, and a magnet needs a loader, which is not passed
    // here.
    if (!pickup || pickup->Type() == ItemType::GEAR || pickup->Type() == ItemType::MAGNET) return;
    pickup->Collect(collectPoint.Get() ? collectPoint.Get() : transform(), power, nullptr);
}
