#include "game/foundation/ABManager.h"

#include "game/foundation/ABParameters.h"

TY_REGISTER(ABManager);

void ABManager::InitABPrefabs() {
    // The auto-harvester creator of the map places its spot; a map without one has nothing to place.
    engine::Log::Debug("ABManager: permanent auto harvester {}", ABParameters::PERMANENT_AUTO_HARVESTER_ON ? "on" : "off");
}
