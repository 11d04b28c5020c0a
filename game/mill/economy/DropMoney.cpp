/*
 * Makes a money token pop out, fly to a target and return to its pool. Collect starts the pop, its
 * callback sets the target, and Update steers the token until Arrive puts it away.
 */
#include "game/mill/economy/DropMoney.h"

#include "game/mill/economy/TokenFlight.h"

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"

TY_REGISTER(DropMoney);

using engine::Tween;
using engine::Vector3;

namespace {
void PlayMoneySound(int clip) {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("Money")) item->Play(clip);
}
}  // namespace

// Tokens are reused from the pool, so the state of the last flight is cleared here.
void DropMoney::OnEnable() {
    point = {};
    isArrived = false;
    homing_ = false;
}

void DropMoney::Collect(engine::Transform* target) {
    // Set as soon as collecting starts, so a second call cannot start another flight.
    if (isArrived) return;
    isArrived = true;
    PlayMoneySound(0);
    engine::Ref<DropMoney> self(this);
    engine::Ref<engine::Transform> to(target);
    TokenFlight::PopOut(this, 3.5f, 5.5f, [self, to] {
        DropMoney* m = self.Get();
        if (!m) return;
        PlayMoneySound(1);
        Tween::Scale(m->transform(), 0.6f, 0.3f);
        m->point = to;
        m->homing_ = true;
    });
}

void DropMoney::Update() {
    if (!point) {
        if (homing_) Arrive();  // the target went away mid-flight
        return;
    }
    if (TokenFlight::Home(transform(), point->position(), kSpeed)) Arrive();
}

void DropMoney::Arrive() {
    point = {};
    homing_ = false;
    isArrived = false;
    // Stops the shrink tween so it cannot act on the token after reuse.
    Tween::Kill(gameObject());
    transform()->SetRotation(engine::math::Identity());
    engine::Pool::Despawn(gameObject());
}
