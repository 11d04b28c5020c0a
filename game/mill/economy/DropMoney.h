#pragma once
// A money bill flying from the loader into an unlock spot while the wallet pays for it. It
// only shows the payment; the spot itself takes the money.
#include "engine/core/Engine.h"

class DropMoney : public engine::Component {
public:
    static constexpr const char* kPath = "Prefabs/Item/DropMoney";
    static constexpr float kSpeed = 20;

    engine::Ref<engine::Transform> point;
    bool isArrived = false;

    static void Describe(engine::TypeBuilder<DropMoney>&) {}

    void Collect(engine::Transform* target);

    void OnEnable() override;
    void Update() override;

private:
    void Arrive();
    bool homing_ = false;
};
