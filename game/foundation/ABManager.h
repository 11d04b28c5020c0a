#pragma once
// Sets up, when a map scene starts, what depends on the remote values.
#include "game/foundation/Singleton.h"

class ABManager : public Singleton<ABManager> {
public:
    void Awake() override { InitABPrefabs(); }
    // Places the permanent or the rented auto-harvester spot (PERMANENT_AUTO_HARVESTER_ON).
    void InitABPrefabs();
};
