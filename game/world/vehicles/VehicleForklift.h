#pragma once
// A machine's forklift: it carries the machine's finished pieces to the next machine and drives
// back. The owning machine loads it and drives it along its routes; the forklift keeps the
// load, its upgraded speed, capacity and battery size, and spins its wheels while it drives.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/TweenTypes.h"
#include "game/progression/village/BuildingAgent.h"
#include "game/world/items/Resource.h"
#include "game/world/items/StackController.h"
#include "game/world/vehicles/VehicleTires.h"
#include "game/world/vehicles/VehicleUpgrade.h"

namespace MachineSystem {
class Machine;
}

namespace VehicleEngine {

class VehicleForklift : public engine::Component {
public:
    // Seconds between two pieces handed over at the target machine.
    static constexpr float kUnloadInterval = 0.1f;

    engine::Event<> OnDeliveryCompleted;

    std::string id;
    engine::Ref<StackController> stackController;
    std::vector<engine::Ref<engine::Transform>> frontWheels;
    engine::Ref<VehicleTires> tires;
    std::vector<engine::Ref<Resource>> resources;
    engine::Ref<MachineSystem::Machine> targetMachine;
    engine::Quaternion _defaultRotation = engine::math::Identity();
    engine::Ref<VehicleUpgrade> _vehicleUpgrade;
    int CurrentCapacity = 0;
    float CurrentSpeed = 0;
    float CurrentEnergy = 0;
    bool delivering = false;

    static void Describe(engine::TypeBuilder<VehicleForklift>& t) { DescribeForklift(t); }

    template <typename T>
    static void DescribeForklift(engine::TypeBuilder<T>& t) {
        t.Field("id", &T::id)
            .Field("stackController", &T::stackController)
            .Field("frontWheels", &T::frontWheels)
            .Field("tires", &T::tires);
    }

    const std::string& Id() const { return id; }
    bool HasEnergy() const { return hasEnergy_; }
    void SetHasEnergy(bool value) { hasEnergy_ = value; }
    bool Moving() const { return moving_; }
    void SetMoving(bool value) { moving_ = value; }
    bool IsEmpty() const { return resources.empty(); }
    MachineSystem::Machine* TargetMachine() const;

    void AddResource(Resource* resource);
    bool Drop(engine::Transform* point, Resource::Callback callback);
    // Unloads at the target machine piece by piece, then runs OnStackCleared (the drive back).
    // A target that is gone or full sends the forklift back at once with the rest.
    virtual void DropResource(std::function<void()> OnStackCleared);
    void SetTargetMachine(MachineSystem::Machine* machine);
    float GetTravelDuration(float distance) const;
    void TurnWheels();
    void TurnWheels(const engine::Quaternion&) {}
    void ResetRotation();
    void DeliveryCompleted() { OnDeliveryCompleted.Raise(); }
    void HandleUpgrade(VehicleUpgrade::UpgradeEvent* event);
    // The saved levels of its upgrade lines, applied to this forklift and its own stack.
    void ApplyUpgrades();

    // The values a line's saved level gives.
    static float SpeedAt(int level, float inc);
    static float EnergyAt(int level, float inc);
    static int CapacityAt(int level, float inc);

    void Awake() override;
    void Start() override;
    void Update() override;

protected:
    // Takes the last carried piece off the fork's list and slot.
    Resource* TakeLast();

private:
    engine::Routine Unload(std::function<void()> onCleared);
    // A piece whose target went during its jump goes back onto the fork.
    void Reload(Resource* piece);
    void HandleAddedToOrder(Resource* piece);
    void Apply(UpgradeType type, int level, float inc, bool ownStack);

    bool hasEnergy_ = false;
    bool moving_ = false;
};

// The resaw's forklift: it drives planks to the house under construction, which takes them one
// by one and sends it back.
class VehicleResawForklift : public VehicleForklift, public BuildingSystem::BuildingAgent {
public:
    int pathWaypointIndex = 0;
    bool _returning = false;

    static void Describe(engine::TypeBuilder<VehicleResawForklift>& t) { DescribeForklift(t); }

    // Drives the route reversed, back to the resaw, and ends the trip.
    void Return(const std::vector<engine::Transform*>& returnPath);
    void DropResource(std::function<void()>) override {}

    // What the house under construction asks of it.
    bool HasResources() const override { return !IsEmpty(); }
    bool DropResource(engine::Transform* point, Resource::Callback onLanding) override {
        return Drop(point, std::move(onLanding));
    }
    void Return(const std::vector<engine::Ref<engine::Transform>>& path) override;

    void Awake() override;
};

// One drive along route points for a forklift or the truck: a turn towards the second point in
// 0.3 s, then a Catmull-Rom path through the points with look-ahead, in `duration` seconds.
struct RouteDrive {
    static constexpr float kTurnTime = 0.3f;
    static engine::PathOptions Options();
    // Points of the route, skipping gone ones; at least two or empty.
    static std::vector<engine::Vector3> Points(const std::vector<engine::Transform*>& route);
    // Straight distance between the first and the last point.
    static float Chord(const std::vector<engine::Vector3>& points);
    static void Drive(engine::Transform* mover, std::vector<engine::Vector3> points, float duration,
                      std::function<void(int)> onWaypoint, std::function<void()> onUpdate,
                      std::function<void()> onComplete);
};

}  // namespace VehicleEngine
