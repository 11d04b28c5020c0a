/*
 * Builds a small forest scene from JSON text and keeps raw pointers to the parts that tests drive.
 * Build joins the text of two Area calls into one scene, lets the fixture create it, looks the
 * components up by path and steps until the trees stand. Tree and Fell then work on that finished
 * scene. The rig owns nothing, so after a Restart a test builds a new one instead of using the old
 * pointers.
 */
#pragma once
// A forest of one day with two tree areas (5 slots, then 2 slots and a special one) built from
// inline content on the real tree templates, and a harvester-like pawn to work the saw.
#include <string>

#include "WorldFixture.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/forest/TreeController.h"
#include "game/world/vehicles/PlayerController.h"

struct ForestRig {
    ForestManager* manager = nullptr;
    TreeSystem::Forest* forest = nullptr;
    TreeSystem::TreeArea* front = nullptr;
    TreeSystem::TreeArea* back = nullptr;
    VehiclePawn* pawn = nullptr;
    engine::Transform* blade = nullptr;

    // Returns the JSON of one area. Slot i is a child "Pi" at x = 3 * i, so 2 points stand at 0
    // and 3. The slot references start with "F1/", so the area must sit directly under an object
    // of that name.
    static std::string Area(const std::string& name, int points, int gears, float z, bool special) {
        std::string refs, kids, specials;
        for (int i = 0; i < points; ++i) {
            refs += std::string(i ? ", " : "") + "\"F1/" + name + "/P" + std::to_string(i) + "\"";
            kids += std::string(i ? ", " : "") + R"({"name": "P)" + std::to_string(i) + R"(", "position": [)" +
                    std::to_string(i * 3) + ", 0, 0]}";
        }
        // The added child starts with a comma, so a special slot needs at least one regular point
        // before it.
        if (special) {
            specials = "\"F1/" + name + "/S0\"";
            kids += R"(, {"name": "S0", "position": [20, 0, 0]})";
        }
        return R"({"name": ")" + name + R"(", "components": [{"type": "TreeSystem.TreeArea", "visualLevel": 1,
            "numberOfGears": )" + std::to_string(gears) + R"(, "zAxis": )" + std::to_string(z) +
               R"(, "points": [)" + refs + R"(], "specialPoints": [)" + specials + R"(]}], "children": [)" + kids +
               "]}";
    }

    // The counter gives each build its own path, while object names and ids stay the same, which
    // lets a build after a Restart stand for the same forest again.
    static ForestRig Build(WorldFixture& f, int gears = 2) {
        static int n = 0;
        std::string json = R"({"name": "ForestRoot", "components": [{"type": "ForestManager", "id": "FM"}],
          "children": [
            {"name": "F1", "components": [{"type": "TreeSystem.Forest", "id": "F1", "day": 1, "refresh": true}],
             "children": [)" + Area("A0", 5, gears, 10, false) + ", " + Area("A1", 2, 0, 14, true) + R"(]},
            {"name": "Player", "components": [{"type": "PlayerController"}]},
            {"name": "Saw", "components": [{"type": "VehicleEngine.VehiclePawn", "vehicleType": "Harvester"}],
             "children": [{"name": "Blade"}]}]})";
        ForestRig rig;
        engine::GameObject* go = f.Make("Test/Forest" + std::to_string(n++), json);
        rig.manager = go->GetComponent<ForestManager>();
        rig.forest = go->transform()->Find("F1")->gameObject()->GetComponent<TreeSystem::Forest>();
        rig.front = go->transform()->Find("F1/A0")->gameObject()->GetComponent<TreeSystem::TreeArea>();
        rig.back = go->transform()->Find("F1/A1")->gameObject()->GetComponent<TreeSystem::TreeArea>();
        rig.pawn = go->transform()->Find("Saw")->gameObject()->GetComponent<VehiclePawn>();
        rig.blade = go->transform()->Find("Saw/Blade");
        // The controller instance comes from the "Player" object in the JSON, so this has to
        // follow Make.
        PlayerController::Instance()->SetPawn(rig.pawn, 0);
        f.Step(20);  // Start spawns the trees; the completion check 0.2 s later makes the front row usable
        return rig;
    }

    // Gives null for an index past the end, also while no trees have spawned. The index must not
    // be negative.
    TreeSystem::TreeController* Tree(TreeSystem::TreeArea* area, int i) const {
        return i < static_cast<int>(area->Trees.size()) ? area->Trees[i].Get() : nullptr;
    }
    // Fells a tree at once through the automation path (the cut time handed in is 0).
    void Fell(WorldFixture& f, TreeSystem::TreeController* tree) {
        // The tree is used unchecked, so pass one that exists. The frame stepped afterwards lets
        // the cut take effect before the caller checks it.
        tree->Enter(nullptr, 0.0f, {}, true);
        f.Step();
    }
};
