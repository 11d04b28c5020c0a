#pragma once
// The cargo ship: sails out along a path when sent, stays away for the real-time voyage, sails
// back and docks. The departure time is saved, so a game started later resumes the voyage or
// finds the ship already back.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "game/mill/orders/ShipMovementController_Data.h"

class ShipMovementController : public engine::Component {
public:
    static constexpr const char* kSailBack = "SailBack";
    static constexpr const char* kClearShipStacks = "ClearShipStacks";
    static constexpr const char* kShipArrivedOffline = "ShipArrivedOffline";

    engine::Event<> OnShipDeparted;
    engine::Event<> OnShipArrived;

    std::string id;
    engine::Ref<engine::GameObject> _modelContainer;
    std::vector<engine::Ref<engine::Transform>> _sailAwayPath;
    std::vector<engine::Ref<engine::Transform>> _sailBackPath;
    engine::Ref<engine::Transform> _sailBackPosition;
    std::vector<engine::Ref<engine::ParticleSystem>> _shipSailFX;

    static void Describe(engine::TypeBuilder<ShipMovementController>& t) {
        t.Field("id", &ShipMovementController::id)
            .Field("_modelContainer", &ShipMovementController::_modelContainer)
            .Field("_sailAwayPath", &ShipMovementController::_sailAwayPath)
            .Field("_sailBackPath", &ShipMovementController::_sailBackPath)
            .Field("_sailBackPosition", &ShipMovementController::_sailBackPosition)
            .Field("_shipSailFX", &ShipMovementController::_shipSailFX);
        t.Method("SailBack", &ShipMovementController::SailBack);
        t.Method("ClearShipStacks", &ShipMovementController::ClearShipStacks);
        t.Method("ShipArrivedOffline", &ShipMovementController::ShipArrivedOffline);
    }

    void Awake() override;

    bool IsInHarbour() const;
    ShipMovementController_Data& Data() const;

    void SailAway();
    void SailBack();
    // Reschedules the return: `time` seconds from now; `reducedTime` is what the speed-up took off.
    void SetShipReturnTime(float time, float reducedTime);
    void ClearShipStacks();
    void ShipArrivedOffline();
    // The first drive of a scene run: resume the voyage, or report an arrival while closed.
    void HandleOnStart();

    // T: the animation plus the destinations' delivery times of the orders on the panels.
    static float VoyageLength();
    static float AnimationDuration();

private:
    void LoadRecord() const;
    // Cancels a pending call of that name first: one return, one arrival.
    void Schedule(const char* method, float delay);
    void PlaySound(int clip);
    void PlayFX(bool play);
    std::vector<engine::Vector3> PathPoints(const std::vector<engine::Ref<engine::Transform>>& path) const;

    mutable std::shared_ptr<ShipMovementController_Data> _data;
    bool resumed_ = false;
};
