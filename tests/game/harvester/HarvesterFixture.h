#pragma once
// The shipped harvester dock (with its harvester, blades and cockpit) in a small scene with
// the foundation singletons, the player controller, the shipped loader and, when asked, a
// one-day forest.
#include <vector>

#include "../world/ForestRig.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/world/harvester/Cockpit.h"
#include "game/world/harvester/HarvesterVisual.h"
#include "game/world/harvester/VehicleBlade.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/VehicleLoader.h"

struct HarvesterFixture : WorldFixture {
    ForestRig rig;
    VehicleChangerPoint* dock = nullptr;
    VehicleEngine::VehicleHarvester* harvester = nullptr;
    VehicleEngine::VehicleLoader* loader = nullptr;
    std::vector<std::pair<VehicleKind, float>> switches;  // what the HUD side heard

    void Build(bool withForest) {
        if (withForest) {
            rig = ForestRig::Build(*this);
        } else {
            Make("Test/Player", R"({"name": "Player", "components": [{"type": "PlayerController"}]})");
        }
        loader = engine::Instantiate(std::string_view("Prefabs/Vehicles/Loader"))
                     ->GetComponent<VehicleEngine::VehicleLoader>();
        loader->transform()->SetPosition({30, 0, -30});  // away from the dock's trigger
        engine::GameObject* go = engine::Instantiate(std::string_view("Prefabs/Harvester/HarvesterDock"));
        dock = go->GetComponent<VehicleChangerPoint>();
        harvester = dock->VehicleHarvester();
        PlayerController::Instance()->SetPawn(loader, 0);
        PlayerController::Instance()->Move(true);
        GameplayLinks::Get().OnVehicleChanged.Subscribe(
            dock, [this](VehicleKind k, float delay) { switches.emplace_back(k, delay); });
        Step(2);
    }
    VehiclePawn* Pawn() { return PlayerController::Instance()->Pawn(); }
    VehicleEngine::VehicleBlade* Blade() {
        return harvester->normalVisual ? harvester->normalVisual->CurrentBlade() : nullptr;
    }
    // Docked and driven in: the saw stands at the first uncut tree area.
    void DockAndDriveIn() {
        dock->inside = true;
        Step();
        Run(1.2f);
    }
};
