/*
 * Puts together the JSON for one vehicle as text, makes a live object of it and returns pointers
 * to its loader, cab and trailer. Build inserts a grid from Grid into the cab and another into the
 * trailer, runs one frame, and only then hitches the trailer if asked. The pointers refer to
 * objects in the fixture's scene and are of no use once that scene is restarted.
 */
#pragma once
// A small loader built from inline content: a cab and a trailer with grids of chosen sizes.
#include <string>

#include "WorldFixture.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleTrailer.h"

struct LoaderRig {
    VehicleEngine::VehicleLoader* loader = nullptr;
    VehicleEngine::VehicleCollector* cab = nullptr;
    VehicleEngine::VehicleTrailer* trailer = nullptr;

    // Width 1 and a height equal to the number of points make a single column. Grid("A", 3, 2)
    // gives three points of size 2, one above the other.
    static std::string Grid(const std::string& id, int points, int pointSize) {
        return R"({"name": "Stack", "components": [{"type": "StackController", "id": ")" + id +
               R"(", "pointAmount": )" + std::to_string(points) + R"(, "maxWidth": 1, "maxHeight": )" +
               std::to_string(points) + R"(, "heightStep": 0.5, "pointSize": )" + std::to_string(pointSize) +
               "}]}";
    }
    // Starts the rig (its Start runs on the next frame) and, when asked, hitches the trailer.
    static LoaderRig Build(WorldFixture& f, int cabSlots, int trailerSlots, bool hitched,
                           int cabPointSize = 2) {
        // Kept across calls, so each rig gets a content path of its own, such as Test/Rig0 and
        // then Test/Rig1.
        static int n = 0;
        std::string json = R"({"name": "Rig", "tag": "Vehicle",
          "components": [
            {"type": "CharacterController", "radius": 0.5, "height": 2, "center": [0, 1, 0]},
            {"type": "VehicleEngine.VehicleLoader", "id": "Loader", "vehicleType": "Loader", "slot": "Slot", "joint": "Joint"},
            {"type": "VehicleEngine.VehicleController", "id": "LoaderController", "GroundLayers": 0},
            {"type": "VehicleEngine.VehicleUpgrade"}],
          "children": [
            {"name": "Cab", "components": [{"type": "VehicleEngine.VehicleCollector", "stackPoint": "Cab/Stack"}],
             "children": [)" +
                           Grid("LoaderStack", cabSlots, cabPointSize) + R"(]},
            {"name": "Trailer", "position": [0, 0, -3],
             "components": [{"type": "VehicleEngine.VehicleTrailer", "stackPoint": "Trailer/Stack"}],
             "children": [)" +
                           Grid("TrailerStack", trailerSlots, 2) + R"(]},
            {"name": "Slot", "position": [0, 2, 0]},
            {"name": "Joint", "position": [0, 0, -2]}]})";
        LoaderRig rig;
        engine::GameObject* go = f.Make("Test/Rig" + std::to_string(n++), json);
        rig.loader = go->GetComponent<VehicleEngine::VehicleLoader>();
        rig.cab = rig.loader->Collector();
        rig.trailer =
            go->transform()->Find("Trailer")->gameObject()->GetComponent<VehicleEngine::VehicleTrailer>();
        // Must come before hitching: until this frame has run, the capacities are not set.
        f.Step();  // Start: capacities
        if (hitched) rig.loader->SetTrailer(rig.trailer);
        return rig;
    }
};
