/*
 * Passes joystick input to the pawn the player drives and answers questions about that pawn
 * through GameplayLinks. Awake starts with a loader found in the scene and binds the links;
 * SetPawn later swaps the pawn and raises OnPawnChanged. Update checks isMoving before isStop, so
 * a stop request sends its zero input just while driving is on.
 */
#include "game/world/vehicles/PlayerController.h"

#include "game/foundation/ui/GameplayLinks.h"
#include "game/progression/days/DayManager.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(PlayerController);

void PlayerController::Awake() {
    auto* e = engine::Engine::TryCurrent();
    if (auto* loader = e ? e->FindObjectOfType<VehicleEngine::VehicleLoader>(true) : nullptr) pawn = loader;
    GameplayLinks& links = GameplayLinks::Get();
    links.PlayerStop.Bind(this, [this](bool value) { Stop(value); });
    links.PawnType.Bind(this, [this]() {
        VehiclePawn* p = Pawn();
        // The cast goes by number, so VehicleKind and VehicleType must keep matching values.
        return p ? static_cast<VehicleKind>(static_cast<int>(p->type)) : VehicleKind::None;
    });
    links.PawnUsed.Bind(this, [this]() {
        // The cast gives null for another kind of pawn or for none, and both answer false.
        auto* loader = dynamic_cast<VehicleEngine::VehicleLoader*>(Pawn());
        return loader ? loader->IsFirstUse() : false;
    });
}

void PlayerController::Start() {
    // The day start hands the controls over; a scene without a day cycle drives at once.
    if (!DaySystem::DayManager::Instance()) Move(true);
}

void PlayerController::Move(bool value) {
    isMoving = value;
    if (VehiclePawn* p = Pawn()) p->Stop();
}

void PlayerController::SetPawn(VehiclePawn* newPawn, float /*delay*/) {
    pawn = newPawn;
    OnPawnChanged.Raise(newPawn);
}

void PlayerController::Update() {
    VehiclePawn* p = Pawn();
    if (!p || !isMoving) return;
    if (isStop) {
        p->Move(engine::Vector2(0, 0));
        return;
    }
    switch (p->type) {
        case VehicleType::Loader:
        case VehicleType::Planter: {
            engine::FloatingJoystick* stick = joystick.Get();
            // Without an on-screen stick the input state's "Joystick" axis steers instead.
            p->Move(stick ? stick->Direction() : engine::Input::State().GetAxis("Joystick"));
            break;
        }
        case VehicleType::Harvester:  // steered from its cockpit, which brings its own joystick
        case VehicleType::Forklift:
        case VehicleType::AutoHarvester:
            break;
    }
}
