/*
 * Stacks money tokens in the slots of a StackController and keeps the saved count of tokens not
 * yet paid out. Tokens come from the save in Start, from a sale through Count and then AddMoney,
 * or from a grant that spawns one per frame. A pickup frees the slot and schedules a restack that
 * closes the gap, while Uncount follows at payout. The moneys list holds just the tokens that were
 * given a slot, so it can be shorter than the saved count.
 */
#include "game/mill/economy/MoneyPoint.h"

#include <algorithm>

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/mill/economy/Money.h"
#include "game/foundation/Extensions.h"

TY_REGISTER(MoneyPoint);

using engine::Tween;
using engine::Vector3;

void MoneyPoint::Awake() {
    stackController = GetComponentInChildren<StackController>(true);
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<MoneyPoint_Data>(id);
    // Without a stored record the point starts with a fresh one under the same id, so the later
    // code has a count to work on.
    if (!data) data = std::make_shared<MoneyPoint_Data>(id);
}

Money* MoneyPoint::SpawnToken() {
    engine::Transform* parent = stackPoint ? stackPoint.Get() : transform();
    engine::GameObject* go = engine::Pool::Spawn(kTokenPath, parent->position(), engine::math::Identity(), parent);
    Money* token = go ? go->GetComponent<Money>() : nullptr;
    if (!token) {
        engine::Log::Error("MoneyPoint '{}': no token template '{}'", id, kTokenPath);
        // An object spawned without a Money component goes back to the pool, so a bad template
        // leaves nothing in the scene.
        if (go) engine::Pool::Despawn(go);
        return nullptr;
    }
    go->transform()->SetLocalScale({1, 1, 1});
    return token;
}

void MoneyPoint::Start() {
    StackController* stack = stackController.Get();
    if (!stack || !data) return;
    // The count is left as saved: tokens without room now come back at a later start.
    for (int i = 0; i < data->ItemCount(); ++i) {
        StackController::Point slot = stack->GetPoint(1, false);
        if (!slot) break;
        Money* token = SpawnToken();
        if (!token) return;
        token->moneyPoint = this;
        token->countedBy = this;
        token->spawnPoint = slot;
        token->transform()->SetLocalPosition(slot->Position);
        token->transform()->SetLocalRotation(engine::math::Identity());
        // The slot is charged before the next turn asks GetPoint for room. Count is not called
        // here, since these tokens are already in the saved number.
        slot->Add(1);
        moneys.emplace_back(token);
    }
}

void MoneyPoint::Count(Money* token) {
    if (!token || !data) return;
    token->countedBy = this;
    data->SetItemCount(Extensions::SaturatingAdd(data->ItemCount(), 1));
}

void MoneyPoint::Uncount() {
    // Held at 0, so an extra call cannot push the saved count below it.
    if (data) data->SetItemCount(std::max(0, data->ItemCount() - 1));
}

void MoneyPoint::AddMoney(Money* token) {
    if (!token) return;
    // A sale counts its token at spawn, so this must not count it again: a saved 4 becomes 5 at
    // spawn, stays 5 here and returns to 4 at payout.
    if (!token->countedBy) Count(token);
    StackController* stack = stackController.Get();
    StackController::Point slot = stack ? stack->GetPoint(1, false) : nullptr;
    if (!slot) return;  // stays where its slide ended; still counted, still collectable
    token->moneyPoint = this;
    token->spawnPoint = slot;
    moneys.emplace_back(token);
    slot->Add(1);
    engine::Transform* t = token->transform();
    // The parent changes before the tweens start, because they work in local space and slot
    // positions are relative to the stack point.
    if (stackPoint) t->SetParent(stackPoint.Get(), true);
    Tween::LocalRotate(t, Vector3(0, 0, 0), 0.2f);
    Tween::LocalJump(t, slot->Position, 2, 1, 0.2f);
}

void MoneyPoint::AddMoney(int count) {
    if (count <= 0) return;
    StartRoutine(SpawnMoney(count));
}

engine::Routine MoneyPoint::SpawnMoney(int count) {
    for (int i = 0; i < count; ++i) {
        Money* token = SpawnToken();
        if (!token) co_return;
        // Counted before a slot is sought, so a token that finds no room is still in the save.
        Count(token);
        StackController* stack = stackController.Get();
        if (StackController::Point slot = stack ? stack->GetPoint(1, false) : nullptr) {
            token->moneyPoint = this;
            token->spawnPoint = slot;
            token->Show(slot->Position);
            moneys.emplace_back(token);
            slot->Add(1);
        }
        co_await engine::NextFrame{};
    }
}

void MoneyPoint::RemoveMoney(Money* token, const StackController::Point& slot) {
    if (slot) slot->Remove(1);
    auto it = std::find_if(moneys.begin(), moneys.end(), [token](const engine::Ref<Money>& m) { return m.Get() == token; });
    if (it != moneys.end()) moneys.erase(it);
    // The saved count drops when the token pays out, not here, so a flight cut short is kept.
    CancelInvoke("ReplaceResources");
    // Each pickup restarts the wait, so a quick run ends in one restack: pickups at 0, 0.1 and 0.2
    // seconds restack at 0.5. The name must match the one registered in Describe.
    Invoke("ReplaceResources", 0.3f);
}

void MoneyPoint::ReplaceResources() {
    StackController* stack = stackController.Get();
    if (!stack) return;
    // Slots are emptied and handed out afresh in list order, so the remaining tokens move up. Dead
    // references go first because the loop uses each one without a test.
    stack->Clear();
    moneys.erase(std::remove_if(moneys.begin(), moneys.end(), [](const engine::Ref<Money>& m) { return !m; }),
                 moneys.end());
    for (auto& ref : moneys) {
        StackController::Point slot = stack->GetPoint(1, false);
        if (!slot) continue;
        slot->Add(1);
        ref->spawnPoint = slot;  // so its removal frees the slot it really holds
        Tween::LocalMove(ref->transform(), slot->Position, 0.3f);
    }
}
