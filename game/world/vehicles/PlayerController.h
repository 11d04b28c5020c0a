#pragma once
// The vehicle the player drives now, fed the joystick once per frame.
#include "engine/ui/Joystick.h"
#include "game/foundation/Singleton.h"
#include "game/world/vehicles/VehiclePawn.h"

class PlayerController : public Singleton<PlayerController> {
public:
    engine::Event<VehiclePawn*> OnPawnChanged;

    engine::Ref<VehiclePawn> pawn;
    engine::Ref<engine::FloatingJoystick> joystick;
    bool isStop = false;    // the pawn gets a zero input
    bool isMoving = false;  // the pawn gets no input at all while false

    static void Describe(engine::TypeBuilder<PlayerController>& t) {
        t.Field("joystick", &PlayerController::joystick);
    }

    VehiclePawn* Pawn() const { return pawn.Get(); }
    // Driving on or off; the pawn is told to stop either way.
    void Move(bool value);
    void Stop(bool value) { isStop = value; }
    // Handler of the vehicle switches (the delay is not used).
    void SetPawn(VehiclePawn* newPawn, float delay);

    void Awake() override;
    void Start() override;
    void Update() override;
};
