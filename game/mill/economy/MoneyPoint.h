#pragma once
// The stack of money tokens next to a sell point. Its saved count holds every token of this
// point that has not paid out yet (stacked, sliding, left over for lack of room, or flying), so
// closing the game never loses earnings.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/mill/economy/MoneyPoint_Data.h"
#include "game/world/items/StackController.h"

class Money;

class MoneyPoint : public engine::Component {
public:
    static constexpr const char* kTokenPath = "Prefabs/Item/Money";

    std::string id;
    engine::Ref<engine::Transform> stackPoint;
    engine::Ref<StackController> stackController;
    std::shared_ptr<MoneyPoint_Data> data;
    std::vector<engine::Ref<Money>> moneys;

    static void Describe(engine::TypeBuilder<MoneyPoint>& t) {
        t.Field("id", &MoneyPoint::id).Field("stackPoint", &MoneyPoint::stackPoint);
        t.Method("ReplaceResources", &MoneyPoint::ReplaceResources);
    }

    int ItemCount() const { return data ? data->ItemCount() : 0; }
    int StackedCount() const { return static_cast<int>(moneys.size()); }

    // A sale's token has ended its slide: stack it when a slot is free.
    void AddMoney(Money* token);
    // Grants `count` new tokens straight onto the stack, one per frame.
    void AddMoney(int count);
    void RemoveMoney(Money* token, const StackController::Point& slot);
    void ReplaceResources();
    // A new token of this point exists (a sale spawned it): counted until it pays out.
    void Count(Money* token);
    void Uncount();

    void Awake() override;
    void Start() override;

private:
    engine::Routine SpawnMoney(int count);
    Money* SpawnToken();
};
