#include "game/foundation/ABManager.h"

#include "game/world/vehicles/AutoHarvesterUI.h"

TY_REGISTER(ABManager);

void ABManager::InitABPrefabs() {
    // A map without a creator has no auto harvester to place.
    if (AutoHarvesterCreator* creator = AutoHarvesterCreator::Instance()) creator->Init();
}
