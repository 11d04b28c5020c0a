#include "game/mill/economy/Money.h"

#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "game/foundation/PlayerStats.h"

TY_REGISTER(Money);

using engine::Tween;
using engine::Vector3;

void Money::Collect(engine::Transform* point) {
    if (collected_ || !point) return;
    collected_ = true;
    engine::Transform* t = transform();
    engine::Ref<engine::Transform> target(point);
    Tween::Kill(gameObject());
    const Vector3 scale = t->localScale();
    const Vector3 start = t->position();
    const Vector3 drift(engine::Random::Range(-1.5f, 1.5f), 0, engine::Random::Range(-1.5f, 1.5f));
    Tween::Rotate(t, Vector3(0, 360, 0), 0.45f, engine::RotateMode::FullTurns).SetRelative();
    Tween::Scale(t, scale * 1.2f, 0.45f);
    Tween::MoveX(t, start.x + drift.x, 0.45f);
    Tween::MoveZ(t, start.z + drift.z, 0.45f);
    Tween::MoveY(t, start.y + 4, 0.3f).OnComplete([this, t, scale, target] {
        Tween::Sequence()
            .AppendInterval(0.1f)
            .AppendCallback([this, t, scale, target] {
                Tween::Scale(t, scale * 0.6f, 0.3f);
                if (engine::Transform* to = target.Get())
                    Tween::HomeIn(t, to, 25, 0.025f).OnComplete([this] { Credit(); });
                else
                    Credit();  // the collector went away: pay out where the token is
            })
            .SetTarget(gameObject());
    });
}

void Money::Credit() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->AddMoney(amount);
    engine::Pool::Despawn(gameObject());
}
