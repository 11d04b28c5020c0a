#pragma once
// A sell area: the loader standing in its trigger hands over one piece every second frame; each
// piece turns into money tokens that slide onto the money point.
#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "game/mill/economy/MoneyPoint.h"
#include "game/world/vehicles/VehicleLoader.h"

class SellPoint : public engine::Component {
public:
    engine::Event<> OnSell;

    engine::Ref<engine::Transform> dropPoint;
    engine::Ref<engine::Transform> spawnPoint;
    // The door leaf; its opening (0 shut, 100 open) swings it by `doorOpenAngle` about local y.
    engine::Ref<engine::Transform> door;
    float doorOpenAngle = 90;
    engine::Ref<MoneyPoint> moneyPoint;
    engine::Ref<VehicleEngine::VehicleLoader> vehicle;
    bool selling = false;

    static void Describe(engine::TypeBuilder<SellPoint>& t) {
        t.Field("dropPoint", &SellPoint::dropPoint)
            .Field("spawnPoint", &SellPoint::spawnPoint)
            .Field("door", &SellPoint::door)
            .Field("doorOpenAngle", &SellPoint::doorOpenAngle);
    }

    engine::Transform* DropPoint() const { return dropPoint.Get(); }
    float DoorWeight() const { return doorWeight_; }
    void OpenDoor();
    void CloseDoor();

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    void SetDoorWeight(float weight);
    void Sold(Resource* piece, int moneyAmount);
    float doorWeight_ = 0;
};

// A price label: ten times the money amount of one Common piece of `resource`.
class MachineMoneyAmountGetter : public engine::Component {
public:
    ResourceType resource = ResourceType::LOG;
    engine::Ref<engine::Text> money;

    static void Describe(engine::TypeBuilder<MachineMoneyAmountGetter>& t) {
        t.Field("resource", &MachineMoneyAmountGetter::resource);
    }
    void Start() override;
};
