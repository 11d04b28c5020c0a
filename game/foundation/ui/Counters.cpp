// The money and gear counters.
#include <algorithm>
#include <climits>

#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/foundation/ui/MoneyUI.h"
#include "game/foundation/ui/UIDelay.h"

TY_REGISTER(MoneyUI);
TY_REGISTER(BladeCurrencyUI);

namespace {

void ReportSource(const char* currency, int amount, const std::string& itemType, const std::string& itemId) {
    engine::Platform().analytics().ResourceFlowEvent(engine::ResourceFlow::Source, currency, amount, itemType,
                                                     itemId);
}

// Multiplies in 64 bits and clamps, so a huge payout stops at the int limit and does not wrap:
// 2,000,000,000 times 2 gives 2,147,483,647.
int Times(int a, int b) {
    long long v = static_cast<long long>(a) * b;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void ShowBalance(engine::Text* text, int value) {
    if (text) text->SetText(Extensions::FormatNumber(value));
}

}  // namespace

// ---------------------------------------------------------------- money

void MoneyUI::Start() {
    std::string error;
    moneyPrefab = engine::Resources::LoadPrefab(kCoinTemplate, &error);
    // A missing prefab is only logged. The counter still shows the balance, and SpawnCoin returns
    // null from then on.
    if (!moneyPrefab) engine::Log::Error("MoneyUI: {}", error);
    amountText = GetComponentInChildren<engine::Text>(true);
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats) {
        engine::Log::Error("MoneyUI: no PlayerStats in the scene");
        return;
    }
    // The first balance is written directly, not through SetContent, so the icon does not pulse
    // when the scene opens.
    ShowBalance(amountText.Get(), stats->CurrentMoney());
    stats->OnMoneyUpdated.Subscribe(this, &MoneyUI::SetContent);
}

void MoneyUI::OnDestroy() {
    // Settling covers every kind in the ledger, not just money, so whichever counter is destroyed
    // first pays out for both. It comes before the base class teardown, and a later call returns
    // at once if nothing is owed.
    FlyInLedger::Get().SettleAll();
    Singleton<MoneyUI>::OnDestroy();
}

void MoneyUI::SetContent(int money) {
    ShowBalance(amountText.Get(), money);
    flyin::Pulse(target.Get());
}

engine::GameObject* MoneyUI::SpawnCoin(const engine::Vector3& position) {
    if (!moneyPrefab) return nullptr;
    return engine::Pool::Get().Spawn(*moneyPrefab, position, engine::math::Identity(), transform());
}

void MoneyUI::GenerateItems(int amount, engine::Transform* spawnPoint, engine::Transform* targetPoint,
                            const std::string& eventItemType, const std::string& eventItemId, int multiplier,
                            int bonus, ResourceFlowReason) {
    if (amount == 0) return;
    const engine::Vector3 spawn = flyin::PositionOf(spawnPoint);
    // Without a target point the spawn position serves for both ends of the scatter.
    const engine::Vector3 scatter = targetPoint ? flyin::PositionOf(targetPoint) : spawn;
    // The multiplier is applied before the report, so analytics and the burst carry the same
    // figure: 50 with a multiplier of 3 goes out as 150. The bonus is handed to the burst alone
    // and is not part of the reported sum.
    amount = Times(amount, multiplier);
    ReportSource("money", amount, eventItemType, eventItemId);
    // The spawner holds a Ref and looks it up on each call, so a coin requested after this counter
    // is gone yields null.
    engine::Ref<MoneyUI> self(this);
    flyin::Burst(this, ItemUIType::MONEY, amount, bonus, spawn, scatter, target.Get(),
                 [self](const engine::Vector3& p) -> engine::GameObject* {
                     MoneyUI* m = self.Get();
                     return m ? m->SpawnCoin(p) : nullptr;
                 });
}

// One coin carries the whole amount: it pops in, hops to a random spot, waits briefly and then
// flies to the counter's icon. The payout is opened in the ledger before any tween starts, so a
// teardown in mid-flight still credits it through SettleAll. Analytics is gathered, not sent per
// coin: the done callback adds each amount to treeMoneyEventCounter, and the coin marked isLast
// reports the total so far and clears it.
void MoneyUI::GenerateTreeMoneyItemsOverTime(int amount, engine::Vector3 spawnPoint,
                                             engine::Vector3 targetPoint, bool isLast) {
    if (amount == 0) return;
    engine::GameObject* go = SpawnCoin(spawnPoint);
    ItemUI* coin = go ? go->GetComponent<ItemUI>() : nullptr;
    if (!coin) {
        engine::Log::Error("MoneyUI: no coin to spawn; {} credited at once", amount);
        // No payout has been opened at this point, so the amount goes straight to the wallet. An
        // object that was spawned but has no ItemUI is returned to the pool.
        FlyInLedger::Credit(ItemUIType::MONEY, amount);
        if (go) engine::Pool::Despawn(go);
        return;
    }
    coin->SetPayout(FlyInLedger::Get().Open(ItemUIType::MONEY, amount));
    engine::Transform* t = coin->transform();
    // Starting from zero scale lets the OutBack ease pop the coin in, slightly past full size and
    // back.
    t->SetLocalScale(engine::Vector3(0));
    engine::Tween::Scale(t, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
    // The offsets add up to a landing spot 200 to 250 units below targetPoint and up to 200 to
    // either side, so that coins do not stack.
    const engine::Vector3 to = targetPoint - engine::math::Up() * 150.0f +
                               engine::math::Up() * engine::Random::Range(-100.0f, -50.0f) +
                               engine::math::Right() * static_cast<float>(engine::Random::Range(-200, 200));
    engine::Ref<ItemUI> self(coin);
    engine::Ref<MoneyUI> owner(this);
    auto done = [owner, amount, isLast] {
        MoneyUI* m = owner.Get();
        if (!m) return;
        m->treeMoneyEventCounter += amount;
        if (!isLast) return;
        ReportSource("money", m->treeMoneyEventCounter, "progression", "special_tree_no_automation");
        m->treeMoneyEventCounter = 0;
    };
    engine::Tween::Jump(t, to, 250.0f, 1, 1.0f)
        .SetEase(engine::Ease::OutCubic)
        .OnComplete([self, owner, amount, done] {
            MoneyUI* m = owner.Get();
            if (!m) return;
            // Both refs are looked up again after the wait, because the coin or the counter may
            // have gone by then. The payout stays open in the ledger in that case.
            ui_delay::After(m, engine::Random::Range(0.3f, 0.6f), [self, owner, amount, done] {
                ItemUI* c = self.Get();
                MoneyUI* mm = owner.Get();
                if (c && mm) c->GoToTarget(amount, mm->target.Get(), 0.75f, 0.9f, done);
            });
        });
}

// ---------------------------------------------------------------- gears

void BladeCurrencyUI::Start() {
    amountText = GetComponentInChildren<engine::Text>(true);
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats) {
        engine::Log::Error("BladeCurrencyUI: no PlayerStats in the scene");
        return;
    }
    ShowBalance(amountText.Get(), stats->BladeCurrency());
    stats->OnBladeCurrencyUpdated.Subscribe(this, &BladeCurrencyUI::SetContent);
}

void BladeCurrencyUI::OnDestroy() {
    FlyInLedger::Get().SettleAll();
    Singleton<BladeCurrencyUI>::OnDestroy();
}

void BladeCurrencyUI::SetContent(int bladeCurrency) {
    ShowBalance(amountText.Get(), bladeCurrency);
    flyin::Pulse(target.Get());
}

void BladeCurrencyUI::GenerateItems(int amount, engine::Vector3 spawnPoint, engine::Vector3 targetPoint,
                                    const std::string& eventItemType, const std::string& eventItemId,
                                    int multiplier, int bonus, ResourceFlowReason) {
    if (amount == 0) return;
    amount = Times(amount, multiplier);
    ReportSource("gear", amount, eventItemType, eventItemId);
    // The spawner needs only the parent transform, so that is all it holds; once the parent is
    // gone no more gears are spawned. Unlike coins, gears are spawned by template path, with no
    // prefab loaded in Start.
    engine::Ref<engine::Transform> parent(transform());
    flyin::Burst(this, ItemUIType::GEAR, amount, bonus, spawnPoint, targetPoint, target.Get(),
                 [parent](const engine::Vector3& p) -> engine::GameObject* {
                     engine::Transform* under = parent.Get();
                     return under ? engine::Pool::Spawn(kGearTemplate, p, engine::math::Identity(), under)
                                  : nullptr;
                 });
}
