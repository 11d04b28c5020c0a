/*
 * Runs a money token from pickup to payout. Collect takes it off its money point and starts the
 * pop-out, whose callback sets the target and turns homing on; Update then steers it each frame
 * until Arrive pays the wallet and returns the token to the pool. Paid amounts also gather in a
 * static total that the tokens' Update reports to analytics in batches.
 */
#include "game/mill/economy/Money.h"

#include "engine/core/Pool.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/mill/economy/MoneyPoint.h"
#include "game/mill/economy/TokenFlight.h"

TY_REGISTER(Money);

using engine::Tween;
using engine::Vector3;

int Money::MoneyAmount = 0;

// Tokens are pooled, so an enabled one may carry links and flags from its last use; a stale
// isArrived would make Collect ignore it.
void Money::OnEnable() {
    point = {};
    moneyPoint = {};
    countedBy = {};
    spawnPoint.reset();
    isArrived = false;
    homing_ = false;
    _timer = 0;
}

void Money::PlaySound(int clip) {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("Money")) item->Play(clip);
}

void Money::Collect(engine::Transform* collectPoint) {
    if (isArrived || !collectPoint) return;
    // Set at pickup, not at the end of the flight: it blocks a second Collect while the token is
    // in the air, and Arrive clears it.
    isArrived = true;
    Tween::Kill(gameObject());
    // Frees the slot in the stack now; the saved count stays up until Arrive.
    if (MoneyPoint* mp = moneyPoint.Get()) mp->RemoveMoney(this, spawnPoint.lock());
    PlaySound(0);
    engine::Ref<Money> self(this);
    engine::Ref<engine::Transform> target(collectPoint);
    TokenFlight::PopOut(this, -1.5f, 1.5f, [self, target] {
        Money* m = self.Get();
        if (!m) return;
        PlaySound(1);
        Tween::Scale(m->transform(), 0.6f, 0.3f);
        m->point = target;
        m->homing_ = true;
    });
}

void Money::Show(Vector3 localPosition) {
    engine::Transform* t = transform();
    t->SetLocalScale({0, 0, 0});
    t->SetLocalPosition(localPosition);
    engine::Ref<engine::Transform> ref(t);
    Tween::Scale(t, 1.3f, 0.15f).OnComplete([ref] {
        if (ref) Tween::Scale(ref.Get(), 1.0f, 0.15f);
    });
}

void Money::Update() {
    if (!point && homing_) {
        Arrive();  // the collector went away: pay out where the token is
        return;
    }
    if (point) {
        if (TokenFlight::Home(transform(), point->position(), 25)) {
            Arrive();
            return;
        }
    }
    // The total is shared but the timer is each token's own, so the report comes from whichever
    // token first passes the interval. Ten payouts of 1 before that go out as one event of 10.
    if (MoneyAmount >= 1) {
        _timer += engine::Time::deltaTime();
        if (_timer > _eventInterval) {
            engine::Platform().analytics().ResourceFlowEvent(engine::ResourceFlow::Source, "money",
                                                             static_cast<double>(MoneyAmount), "sell_point",
                                                             "resource");
            MoneyAmount = 0;
            _timer = 0;
        }
    }
}

void Money::Arrive() {
    point = {};
    homing_ = false;
    moneyPoint = {};
    isArrived = false;
    Tween::Kill(gameObject());
    transform()->SetRotation(engine::math::Identity());
    transform()->SetLocalScale({0, 0, 0});
    MoneyAmount += amount;
    _timer = 0;
    // The saved count drops in the same call that fills the wallet, so the token is held by one or
    // the other. Despawning comes last, after the links are used.
    if (MoneyPoint* mp = countedBy.Get()) mp->Uncount();
    countedBy = {};
    if (PlayerStats* stats = PlayerStats::Instance()) stats->AddMoney(amount);
    engine::Pool::Despawn(gameObject());
}
