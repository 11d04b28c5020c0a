#include "game/world/vehicles/PlayerCollector.h"

#include "game/mill/economy/Money.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/Item.h"

TY_REGISTER(PlayerCollector);

void PlayerCollector::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    if (other->CompareTag("Item")) {
        if (Money* token = other->GetComponentInParent<Money>()) {
            token->Collect(collectPoint.Get());
        } else if (Item* pickup = other->GetComponentInParent<Item>();
                   pickup && pickup->Type() == ItemType::MAGNET) {
            // The loader takes magnets only; the harvester's power-ups wait for the harvester.
            pickup->Collect(collectPoint.Get() ? collectPoint.Get() : transform(), nullptr, vehicle.Get());
        }
        return;
    }
    if (!other->CompareTag("Resource")) return;
    // The first task of the first chapter teaches driving: the loader passes over the logs.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance(); tasks && tasks->IsCurrent(1, 0)) return;
    Resource* piece = other->GetComponentInParent<Resource>();
    VehicleLoader* owner = loader.Get();
    if (piece && owner && !piece->IsCollected()) owner->Collect(piece, false);
}
