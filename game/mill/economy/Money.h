#pragma once
// A money token: lies on a money point until the loader's collector touches it, then bursts up,
// homes in on the loader and pays its amount into the wallet on arrival.
#include <memory>

#include "engine/core/Engine.h"
#include "game/world/items/StackController.h"

class MoneyPoint;

class Money : public engine::Component {
public:
    // Collected money not yet reported to analytics, shared by all tokens.
    static int MoneyAmount;

    int amount = 1;
    float _eventInterval = 5;
    engine::Ref<engine::Transform> point;
    engine::Ref<MoneyPoint> moneyPoint;
    std::weak_ptr<StackController::SpawnPoint> spawnPoint;
    bool isArrived = false;
    float _timer = 0;
    // The money point whose saved count holds this token until it pays out.
    engine::Ref<MoneyPoint> countedBy;

    static void Describe(engine::TypeBuilder<Money>& t) {
        t.Field("amount", &Money::amount).Field("_eventInterval", &Money::_eventInterval);
    }

    bool IsCollected() const { return isArrived; }
    void Collect(engine::Transform* collectPoint);
    void Show(engine::Vector3 localPosition);
    void Active() {}

    void OnEnable() override;
    void Update() override;

private:
    void Arrive();
    static void PlaySound(int clip);
    bool homing_ = false;
};
