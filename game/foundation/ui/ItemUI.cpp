/*
 * Flies reward icons to their counters and credits what they carry on landing. Burst opens one
 * payout in FlyInLedger, splits it over staggered icons and sends each through a short scatter
 * into GoToTarget; Fly animates it and Arrived takes its share, credits it and returns the icon to
 * the pool. payout_ links an icon to its ledger entry, and 0 means none. BuildingCard uses the
 * same flight after its own pop-up.
 */
#include "game/foundation/ui/ItemUI.h"

#include <algorithm>

#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/UIDelay.h"

TY_REGISTER(ItemUI);
TY_REGISTER(BuildingCard);

namespace flyin {

// Null gives the origin. UI rects are refreshed first, since their position could otherwise
// predate pending layout changes.
engine::Vector3 PositionOf(engine::Transform* t) {
    if (!t) return engine::Vector3(0);
    if (t->isRect()) engine::ui::Refresh(t);
    return t->position();
}

void Pulse(engine::Transform* target) {
    if (!target) return;
    // Stopping the old tween and resetting to 1 keeps rapid pulses from building on a half-grown
    // scale. One pulse goes 1 to 1.1 and back in 0.3 s.
    engine::Tween::Kill(target);
    target->SetLocalScale(engine::Vector3(1));
    engine::Ref<engine::Transform> ref(target);
    engine::Tween::Scale(target, 1.1f, 0.15f).OnComplete([ref] {
        if (engine::Transform* t = ref.Get()) engine::Tween::Scale(t, 1.0f, 0.15f);
    });
}

void Burst(engine::Component* host, ItemUIType type, int amount, int bonus, const engine::Vector3& spawn,
           const engine::Vector3& scatter, engine::Transform* counter, SpawnIcon spawnIcon) {
    if (!host || amount <= 0) return;
    // With amount at least 1, n is never 0. For 23, n is 10, share is 2 and rest is 3, so nine
    // icons carry 2 and the last carries 5.
    const int n = std::min(amount, 10);
    const int share = amount / n;
    const int rest = amount % n;
    // Experience ignores the bonus. Money of 23 with bonus 2 opens a payout of 46, matched by nine
    // credits of 4 and one of 10; the opened total and the icon shares must agree.
    const bool credits = type != ItemUIType::XP;
    const int payout = FlyInLedger::Get().Open(type, static_cast<long long>(amount) * (credits ? bonus : 1));
    engine::Ref<engine::Transform> to(counter);
    for (int k = 0; k < n; ++k) {
        const int carried = share + (k == n - 1 ? rest : 0);
        const int credit = credits ? carried * bonus : carried;
        // Everything is captured by value because these calls run after Burst has returned; the
        // tenth icon starts at 0.45 s.
        ui_delay::After(host, 0.05f * static_cast<float>(k), [=] {
            engine::GameObject* go = spawnIcon(spawn);
            ItemUI* icon = go ? go->GetComponent<ItemUI>() : nullptr;
            if (!icon) {
                // A broken template must not eat the reward.
                engine::Log::Error("Fly-in: no ItemUI icon to spawn; {} credited at once", credit);
                FlyInLedger::Credit(type, FlyInLedger::Get().Take(payout, credit));
                if (go) engine::Pool::Despawn(go);
                return;
            }
            // Must precede the flight: an icon without a payout would make Track open a second one
            // for the same amount.
            icon->SetPayout(payout);
            engine::Transform* t = icon->transform();
            t->SetLocalScale(engine::Vector3(0));
            engine::Tween::Scale(t, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
            const engine::Vector3 point = scatter +
                                          engine::math::Up() * engine::Random::Range(-200.0f, 200.0f) +
                                          engine::math::Right() * engine::Random::Range(-75.0f, 75.0f);
            engine::Ref<ItemUI> self(icon);
            engine::Tween::Move(t, point, 0.2f).SetEase(engine::Ease::Linear).OnComplete([self, to, credit] {
                if (ItemUI* i = self.Get()) i->GoToTarget(credit, to.Get(), 0.75f, 0.9f, nullptr);
            });
        });
    }
}

}  // namespace flyin

void ItemUI::Track(int amount) {
    // Covers icons flown without Burst, so that OnDestroy can settle them too. An icon that
    // already has a payout keeps it.
    if (payout_ == 0 && FlyInLedger::Credits(type)) payout_ = FlyInLedger::Get().Open(type, amount);
}

void ItemUI::Fly(int amount, engine::Transform* target, float scale, float scaleTime, float turnTime,
                 float moveTime, std::function<void()> landed) {
    Track(amount);
    // Landing still runs without a target, so the amount is credited and the icon returned.
    if (!target) {
        engine::Log::Warning("ItemUI '{}': no target to fly to; landing at once", gameObject()->name());
        landed();
        return;
    }
    engine::Transform* t = transform();
    // GoToTarget passes duration - 0.1, which is negative for very short flights and is held at 0
    // here.
    engine::Tween::Scale(t, scale, std::max(0.0f, scaleTime));
    engine::Tween::Rotate(t, target->rotation(), turnTime);
    engine::Ref<engine::Transform> to(target);
    // The target's position is read once, so the icon doesn't follow a counter that moves during
    // the flight.
    engine::Tween::Move(t, flyin::PositionOf(target), moveTime)
        .SetEase(engine::Ease::InBack)
        .OnComplete([to, landed = std::move(landed)] {
            if (engine::Transform* tt = to.Get()) {
                // Icons land in quick succession; resetting the counter first keeps their punches
                // from adding up.
                engine::Tween::Kill(tt);
                tt->SetLocalScale(engine::Vector3(1));
                engine::Tween::PunchScale(tt, engine::Vector3(0.2f), 0.15f, 1, 1.0f);
            }
            landed();
        });
}

void ItemUI::GoToTarget(int amount, engine::Transform* target, float scale, float duration, Action callback) {
    engine::Ref<ItemUI> self(this);
    Fly(amount, target, scale, duration - 0.1f, duration, duration,
        [self, amount, callback = std::move(callback)] {
            if (ItemUI* i = self.Get()) i->Arrived(amount, callback);
        });
}

void ItemUI::GoToTarget(int amount, engine::Transform* target, float scale, bool isLast, Action callback,
                        Action lastCallback) {
    _isLast = isLast;
    engine::Ref<ItemUI> self(this);
    Fly(amount, target, scale, 0.8f, 0.9f, 0.9f,
        [self, amount, callback = std::move(callback), lastCallback = std::move(lastCallback)] {
            ItemUI* i = self.Get();
            if (!i) return;
            // Read before Arrived, which hands the icon back to the pool. The flag is cleared
            // afterwards so the next use doesn't inherit it.
            const bool last = i->_isLast;
            i->Arrived(amount, callback);
            if (last && lastCallback) lastCallback();
            i->_isLast = false;
        });
}

void ItemUI::Arrived(int amount, Action callback) {
    const int payout = payout_;
    // Cleared before the credit and callback, so a later teardown won't settle this payout again
    // and a reused icon starts with none.
    payout_ = 0;
    switch (type) {
        case ItemUIType::MONEY:
        case ItemUIType::XP:
        case ItemUIType::GEAR:
            FlyInLedger::Credit(type, FlyInLedger::Get().Take(payout, amount));
            break;
        case ItemUIType::HOUSE_CARD:
            GameplayLinks::Get().StartTutorial("VillageButtonUI");
            break;
        case ItemUIType::ORDER:
            break;
    }
    if (callback) callback();
    Vibration::Instance()->Haptic(engine::HapticPreset::LightImpact, this);
    // Comes last because the icon belongs to the pool from here on.
    engine::Pool::Despawn(gameObject());
}

void ItemUI::OnDestroy() {
    // Torn down in flight (the scene is going): what it carried must still reach the wallet.
    if (payout_ != 0) FlyInLedger::Get().SettleAll();
    payout_ = 0;
}

// Keeps the card invisible from the moment it is spawned until Show scales it up.
void BuildingCard::OnEnable() {
    if (engine::Transform* p = panel.Get()) p->SetLocalScale(engine::Vector3(0));
}

void BuildingCard::SetContent(const BuildingStats& stats) {
    if (engine::Image* i = imageRender.Get()) i->sprite.path = stats.Render;
    if (engine::Text* t = nameText.Get()) t->SetText(stats.Name);
    if (engine::ParticleSystem* p = fx.Get()) p->Play();
}

void BuildingCard::Show(Action callback) {
    engine::Transform* p = panel.Get();
    // Without a panel there is nothing to animate, but the callback still runs so the caller's
    // sequence goes on.
    if (!p) {
        if (callback) callback();
        return;
    }
    p->SetLocalScale(engine::Vector3(0));
    engine::Tween::Scale(p, 1.0f, 0.5f)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([callback = std::move(callback)] {
            if (callback) callback();
        });
}
