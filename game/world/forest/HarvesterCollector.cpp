#include "game/world/forest/HarvesterCollector.h"

#include "game/world/forest/Item.h"
#include "game/world/harvester/VehicleHarvester.h"

TY_REGISTER(HarvesterCollector);

void HarvesterCollector::OnTriggerStay(engine::Collider* other) {
    VehicleEngine::VehicleHarvester* h = harvester.Get();
    if (!other || !h || h->IsPower() || h->IsMoving()) return;
    if (!other->CompareTag("Item")) return;
    Item* pickup = other->GetComponentInParent<Item>();
    if (!pickup || pickup->Type() == ItemType::GEAR || pickup->Type() == ItemType::MAGNET) return;
    pickup->Collect(collectPoint.Get() ? collectPoint.Get() : transform());
}
