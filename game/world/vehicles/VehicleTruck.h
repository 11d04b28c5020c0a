#pragma once
// The auto-sell point's truck: a log stack and a plank stack that it sells, piece by piece, at
// the scene's sell point.
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "game/world/items/Resource.h"
#include "game/world/items/StackController.h"
#include "game/world/vehicles/VehicleTires.h"

class SellPoint;

namespace VehicleEngine {

class VehicleTruck : public engine::Component {
public:
    static constexpr float kSellInterval = 0.05f;
    static constexpr float kEmptiedDelay = 0.5f;

    engine::Event<> OnTruckFull;
    engine::Event<> OnTruckEmptied;

    engine::Ref<StackController> _stackController;
    engine::Ref<StackController> timberStack;
    engine::Ref<engine::Transform> _stackPoint, _timberPoint;
    engine::Ref<engine::Transform> _dropPoint, _timberDropPoint;
    float _speed = 1;
    std::vector<engine::Ref<engine::Transform>> _frontWheels;
    bool delivering = false;
    engine::Ref<VehicleTires> tires;
    std::vector<engine::Ref<Resource>> resources;
    engine::Ref<SellPoint> sellPoint;

    static void Describe(engine::TypeBuilder<VehicleTruck>& t) {
        t.Field("_stackController", &VehicleTruck::_stackController)
            .Field("timberStack", &VehicleTruck::timberStack)
            .Field("_stackPoint", &VehicleTruck::_stackPoint)
            .Field("_timberPoint", &VehicleTruck::_timberPoint)
            .Field("_dropPoint", &VehicleTruck::_dropPoint)
            .Field("_timberDropPoint", &VehicleTruck::_timberDropPoint)
            .Field("_speed", &VehicleTruck::_speed)
            .Field("_frontWheels", &VehicleTruck::_frontWheels);
    }

    bool IsLoaded() const { return !resources.empty(); }
    engine::Transform* DropPoint() const { return _dropPoint.Get(); }
    engine::Transform* TimberDropPoint() const { return _timberDropPoint.Get(); }

    void AddResource(Resource* resource);
    // Sells the load from the last piece down, one every 0.05 s; raises OnTruckEmptied and then
    // calls `completed` 0.5 s after the last one.
    engine::Routine ClearStack(Resource::SellCallback callback, std::function<void()> completed);
    void TurnWheels();
    void TurnWheels(const engine::Quaternion& targetRotation);
    void AutoSell() {}

    void Awake() override;
    void Update() override;

private:
    StackController* StackFor(const Resource* piece) const;
    bool Unlimited() const;
};

}  // namespace VehicleEngine
