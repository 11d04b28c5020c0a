#include "game/mill/economy/DropMoney.h"

#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/GameManager.h"

TY_REGISTER(DropMoney);

using engine::Tween;
using engine::Vector3;

namespace {
void PlayMoneySound(int clip) {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("Money")) item->Play(clip);
}
}  // namespace

void DropMoney::OnEnable() {
    point = {};
    isArrived = false;
    homing_ = false;
}

void DropMoney::Collect(engine::Transform* target) {
    if (isArrived) return;
    isArrived = true;
    PlayMoneySound(0);
    engine::Transform* t = transform();
    const Vector3 start = t->position();
    Tween::Rotate(t, Vector3(engine::Random::Range(0.f, 360.f), engine::Random::Range(0.f, 360.f),
                             engine::Random::Range(0.f, 360.f)),
                  0.45f);
    Tween::Scale(t, 1.2f, 0.45f).SetEase(engine::Ease::Linear);
    Tween::MoveX(t, start.x + engine::Random::Range(-1.5f, 1.5f), 0.45f).SetEase(engine::Ease::Linear);
    Tween::MoveZ(t, start.z + engine::Random::Range(3.5f, 5.5f), 0.45f).SetEase(engine::Ease::Linear);
    engine::Ref<DropMoney> self(this);
    engine::Ref<engine::Transform> to(target);
    Tween::MoveY(t, start.y + 4, 0.3f).SetEase(engine::Ease::Linear).OnComplete([self, to] {
        auto home = [self, to] {
            DropMoney* m = self.Get();
            if (!m) return;
            PlayMoneySound(1);
            Tween::Scale(m->transform(), 0.6f, 0.3f);
            m->point = to;
            m->homing_ = true;
        };
        GameManager* gm = GameManager::Instance();
        if (gm && gm->Timer())
            gm->Timer()->Add(self.Get(), home, 0.1f);
        else
            home();
    });
}

void DropMoney::Update() {
    if (!point) {
        if (homing_) Arrive();  // the target went away mid-flight
        return;
    }
    engine::Transform* t = transform();
    const Vector3 to = point->position();
    const float dist = engine::math::Distance(to, t->position());
    const float step = engine::Time::deltaTime() * kSpeed;
    t->SetPosition(dist <= step ? to : t->position() + (to - t->position()) * (step / dist));
    if (engine::math::Distance(to, t->position()) < 0.025f) Arrive();
}

void DropMoney::Arrive() {
    point = {};
    homing_ = false;
    isArrived = false;
    Tween::Kill(gameObject());
    transform()->SetRotation(engine::math::Identity());
    engine::Pool::Despawn(gameObject());
}
