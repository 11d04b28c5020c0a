/*
 * Switches the camera when a collider tagged as a vehicle enters the zone, and goes back to the
 * follow camera when one leaves. The enter flag is shared by both callbacks and lets one entry
 * count until an exit clears it.
 */
#include "game/foundation/CameraTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/PlayerStats.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(CameraTrigger);

namespace {
constexpr const char* kVehicleTag = "Vehicle";
}

void CameraTrigger::OnTriggerEnter(engine::Collider* other) {
    // A vehicle with several colliders would otherwise switch and report once for each of them.
    if (enter || !other || !other->CompareTag(kVehicleTag)) return;
    enter = true;
    if (!cameraName.empty()) {
        engine::Transform* follow = target.Get();
        if (!follow) {
            PlayerController* player = PlayerController::Instance();
            VehiclePawn* pawn = player ? player->Pawn() : nullptr;
            // With no pawn the target stays null, and ShowCamera then keeps the camera's own
            // targets.
            follow = pawn ? pawn->transform() : nullptr;
        }
        if (CameraController* cams = CameraController::Instance()) cams->ShowCamera(cameraName, follow);
    }
    if (!eventName.empty()) {
        PlayerStats* stats = PlayerStats::Instance();
        const int level = stats ? stats->Level() : 1;
        // An eventName of "Gate" at level 3 is sent as "Gate:EnterDay:3"; without stats the level
        // counts as 1.
        engine::Platform().analytics().Design(eventName + ":EnterDay:" + std::to_string(level));
    }
}

void CameraTrigger::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag(kVehicleTag)) return;
    if (CameraController* cams = CameraController::Instance())
        cams->ShowCamera(CameraController::kFollowCamera, nullptr);
    enter = false;
}
