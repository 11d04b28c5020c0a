/*
 * Moves a token in two stages: PopOut starts the tweens of the burst and hands control back
 * through a callback near the top, after which the caller runs Home once per frame until it
 * returns true.
 */
#include "game/mill/economy/TokenFlight.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameManager.h"

namespace TokenFlight {

using engine::Tween;
using engine::Vector3;

void PopOut(engine::Component* owner, float zMin, float zMax, std::function<void()> atTop) {
    engine::Transform* t = owner->transform();
    const Vector3 start = t->position();
    Tween::Rotate(t, Vector3(engine::Random::Range(0.f, 360.f), engine::Random::Range(0.f, 360.f),
                             engine::Random::Range(0.f, 360.f)),
                  0.45f);
    Tween::Scale(t, 1.2f, 0.45f).SetEase(engine::Ease::Linear);
    Tween::MoveX(t, start.x + engine::Random::Range(-1.5f, 1.5f), 0.45f).SetEase(engine::Ease::Linear);
    Tween::MoveZ(t, start.z + engine::Random::Range(zMin, zMax), 0.45f).SetEase(engine::Ease::Linear);
    engine::Ref<engine::Component> self(owner);
    // The rise is the shortest tween at 0.3 seconds, and its end starts the 0.1 second wait. That
    // wait needs the GameManager's timer; without one the callback runs at once.
    Tween::MoveY(t, start.y + 4, 0.3f).SetEase(engine::Ease::Linear).OnComplete([self, atTop = std::move(atTop)] {
        engine::Component* c = self.Get();
        if (!c) return;
        GameManager* gm = GameManager::Instance();
        if (gm && gm->Timer())
            gm->Timer()->Add(c, atTop, 0.1f);
        else
            atTop();
    });
}

bool Home(engine::Transform* t, const Vector3& to, float speed) {
    const float dist = engine::math::Distance(to, t->position());
    const float step = engine::Time::deltaTime() * speed;
    // At speed 25 and a frame of 0.02 seconds the step is 0.5: from 2 away the token covers a
    // quarter of the way, from 0.4 away it lands exactly. Landing when the distance is within the
    // step prevents overshoot and also keeps a distance of 0 out of the division.
    t->SetPosition(dist <= step ? to : t->position() + (to - t->position()) * (step / dist));
    return engine::math::Distance(to, t->position()) < 0.025f;
}

}  // namespace TokenFlight
