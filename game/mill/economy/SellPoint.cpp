/*
 * Turns a loader's wood into money tokens. Entering the trigger stores the loader and, if it
 * carries something to sell, opens the door and starts selling; Update then calls Sell on even
 * frames until the loader leaves. For a sold piece, Sold shrinks it away, spawns its tokens and
 * slides them to the money point, while the second callback reports the sale to the level tasks
 * and raises OnSell. Callbacks hold references instead of raw pointers, since they can run after
 * their object is gone.
 */
#include "game/mill/economy/SellPoint.h"

#include "engine/core/Pool.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/DataManager.h"
#include "game/mill/economy/Money.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/mill/machines/Machine.h"

TY_REGISTER(SellPoint);
TY_REGISTER(MachineMoneyAmountGetter);

using engine::Tween;
using engine::Vector3;

void SellPoint::Awake() { moneyPoint = GetComponentInChildren<MoneyPoint>(true); }

void SellPoint::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    auto* loader = other->gameObject()->GetComponentInParent<VehicleEngine::VehicleLoader>();
    if (!loader) return;
    vehicle = loader;
    // Stock is checked on entry alone. The loader is remembered either way, but Update does
    // nothing until selling is set.
    if (loader->HasSellResources()) {
        selling = true;
        OpenDoor();
    }
}

void SellPoint::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    vehicle = {};
    selling = false;
    CloseDoor();
}

void SellPoint::Update() {
    VehicleEngine::VehicleLoader* loader = vehicle.Get();
    // Limits the rate to every second frame, so it follows the frame rate: at 60 frames per second
    // Sell is called 30 times.
    if (!selling || !loader || engine::Time::frameCount() % 2 != 0) return;
    engine::Ref<SellPoint> self(this);
    loader->Sell(
        dropPoint.Get(),
        [self](Resource* piece, int amount) {
            if (SellPoint* s = self.Get()) s->Sold(piece, amount);
        },
        [self](Resource* piece) {
            SellPoint* s = self.Get();
            if (!s || !piece) return;
            if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
                tasks->Process(TaskType::SELL_RESOURCE, MachineSystem::TypeName(piece->Type()));
            s->OnSell.Raise();
        });
}

void SellPoint::Sold(Resource* piece, int moneyAmount) {
    if (!piece) return;
    if (engine::GameObject* fx =
            engine::Pool::Spawn("Prefabs/Effects/WoodEffect", piece->transform()->position(), engine::math::Identity()))
        engine::Pool::Despawn(fx, 1);
    engine::Ref<SellPoint> self(this);
    engine::Ref<Resource> ref(piece);
    Tween::Scale(piece->transform(), 0.0f, 0.15f).OnComplete([self, ref, moneyAmount] {
        // Comes before the test of the sell point, so the piece returns to its pool even if the
        // sell point has gone during the shrink.
        if (Resource* p = ref.Get()) p->ReturnToPool();
        SellPoint* s = self.Get();
        if (!s) return;
        engine::Transform* parent = s->spawnPoint ? s->spawnPoint.Get() : s->transform();
        // One token per unit of money: an amount of 3 spawns three tokens in the same frame and
        // raises the saved count by 3. An amount of 0 spawns none.
        for (int i = 0; i < moneyAmount; ++i) {
            engine::GameObject* go =
                engine::Pool::Spawn(MoneyPoint::kTokenPath, parent->position(), parent->rotation(), parent);
            Money* token = go ? go->GetComponent<Money>() : nullptr;
            if (!token) {
                engine::Log::Error("SellPoint: no token template '{}'", MoneyPoint::kTokenPath);
                if (go) engine::Pool::Despawn(go);
                return;
            }
            go->transform()->SetLocalPosition({0, 0, 0});
            go->transform()->SetLocalScale({1, 1, 1});
            // Counted from now, so a token still sliding when the game closes is not lost.
            if (MoneyPoint* mp = s->moneyPoint.Get()) mp->Count(token);
            engine::Ref<Money> tokenRef(token);
            engine::Ref<MoneyPoint> point = s->moneyPoint;
            Tween::LocalMoveZ(go->transform(), 1.5f, 0.25f).SetEase(engine::Ease::Linear).OnComplete([tokenRef, point] {
                Money* tk = tokenRef.Get();
                // The loader may pick the token up during the 0.25 second slide. It is then
                // already on its way to the wallet and must not take a slot in the stack.
                if (!tk || tk->IsCollected()) return;
                if (MoneyPoint* mp = point.Get()) mp->AddMoney(tk);
            });
        }
    });
}

void SellPoint::SetDoorWeight(float weight) {
    doorWeight_ = weight;
    // The weight is a percentage of the opening angle: with 90 degrees, a weight of 50 turns the
    // leaf by 45.
    if (engine::Transform* d = door.Get()) d->SetLocalRotation(engine::math::Euler(0, doorOpenAngle * weight / 100, 0));
}

void SellPoint::OpenDoor() {
    Tween::KillId("OpenDoor");
    Tween::KillId("CloseDoor");
    engine::Ref<SellPoint> self(this);
    // Starts from the present weight, not from 0, so a door caught half shut at 50 opens from
    // there without a jump.
    Tween::ToFloat([self] { return self ? self->doorWeight_ : 0.0f; },
                   [self](float v) {
                       if (SellPoint* s = self.Get()) s->SetDoorWeight(v);
                   },
                   100, 0.2f)
        .SetId("OpenDoor")
        .SetTarget(this);
}

// Waits 0.2 seconds before moving. Both ids are killed first, so an opening still under way does
// not pull against the closing.
void SellPoint::CloseDoor() {
    Tween::KillId("OpenDoor");
    Tween::KillId("CloseDoor");
    engine::Ref<SellPoint> self(this);
    Tween::ToFloat([self] { return self ? self->doorWeight_ : 0.0f; },
                   [self](float v) {
                       if (SellPoint* s = self.Get()) s->SetDoorWeight(v);
                   },
                   0, 0.2f)
        .SetDelay(0.2f)
        .SetId("CloseDoor")
        .SetTarget(this);
}

void MachineMoneyAmountGetter::Start() {
    money = GetComponent<engine::Text>();
    DataManager* dm = DataManager::Instance();
    if (!dm || !dm->Config()) return;
    // An amount of 3 gives the label "30". Without a config the method has already returned and
    // the label keeps its text.
    const std::string price =
        std::to_string(10 * dm->Config()->GetResourceStats(resource, ResourceTier::COMMON).MoneyAmount);
    if (engine::Text* label = money.Get())
        label->SetText(price);
    else if (auto* mesh = GetComponent<engine::TextMesh>())  // a label in the world
        mesh->text = price;
}
