/*
 * Runs the player's vehicle: passes steering to the controller, spreads wood over the cab and a
 * hitched trailer, and keeps one blade or battery in the slot. Awake finds the parts and the saved
 * record, which Start then reads to put a saved attachment back. Collect, Sell and Drop go through
 * Alternate, with one turn flag apiece. A change in either container comes back through its
 * OnUpdated event to CheckCapacity.
 */
#include "game/world/vehicles/VehicleLoader.h"

#include <algorithm>

#include "engine/core/Pool.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/HUD.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"
#include "game/world/vehicles/EngineSound.h"

TY_REGISTER(VehicleEngine::VehicleLoader);

namespace VehicleEngine {

using engine::Tween;
using engine::Vector3;

namespace {
constexpr const char* kBladeModel = "Prefabs/Item/Blade";
constexpr const char* kBatteryModel = "Prefabs/Item/ForkliftBattery";
constexpr const char* kLootEffect = "Prefabs/Effects/LootEffect";

// The cab: the first container among the children that is not a trailer.
VehicleCollector* FindCab(engine::GameObject* go) {
    // VehicleTrailer is itself a VehicleCollector, so a plain search for the first collector could
    // return the trailer.
    for (VehicleCollector* c : go->GetComponentsInChildren<VehicleCollector>(true))
        if (!dynamic_cast<VehicleTrailer*>(c)) return c;
    return nullptr;
}

void LightHaptic(const engine::Component* caller) {
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, caller);
}
}  // namespace

void VehicleLoader::Awake() {
    if (DataManager* dm = DataManager::Instance())
        data = dm->GetData<VehicleLoader_Data>(id);
    else
        data = std::make_shared<VehicleLoader_Data>(id);
    vehicleLoaderPower = GetComponent<VehicleLoaderPowerUp>();
    controller = GetComponent<VehicleController>();
    upgrade = GetComponentInChildren<VehicleUpgrade>(true);
    tires = GetComponentInChildren<VehicleTires>(true);
    // The trailer's wheels are its own.
    if (VehicleTires* t = tires.Get(); t && t->GetComponentInParent<VehicleTrailer>(true)) {
        // The search hit the trailer's wheels. They are dropped first, so that tires stays empty
        // when the loader has no wheels of its own.
        tires.Reset();
        for (VehicleTires* candidate : gameObject()->GetComponentsInChildren<VehicleTires>(true))
            if (!candidate->GetComponentInParent<VehicleTrailer>(true)) {
                tires = candidate;
                break;
            }
    }
    collector = FindCab(gameObject());
    source = GetComponentInChildren<engine::AudioSource>(true);
    anim = GetComponentInChildren<engine::Animator>(true);
    startPosition = transform()->position();
    if (VehicleCollector* cab = collector.Get()) cab->OnUpdated.Subscribe(this, [this] { CheckCapacity(); });
}

// The blade is looked at first, so a record with both flags set gives back the blade alone.
void VehicleLoader::Start() {
    engine::Transform* s = slot.Get();
    if (!s) return;
    // Rebuilt from the record, without the grow animation.
    if (TakeBlade()) {
        if (engine::GameObject* model = engine::Instantiate(std::string_view(kBladeModel), s)) {
            model->transform()->SetLocalPosition(Vector3(0));
            model->transform()->SetLocalEulerAngles(Vector3(-90, 0, 0));
            blade = model;
        }
    } else if (TakeBattery()) {
        if (engine::GameObject* model = engine::Instantiate(std::string_view(kBatteryModel), s)) {
            model->transform()->SetLocalPosition(Vector3(0, 0, -0.4f));
            model->transform()->SetLocalEulerAngles(Vector3(0, 0, 0));
            battery = model;
        }
    }
}

void VehicleLoader::Update() {
    // ResetVehicle clears the flag, so the first positive speed after a reset hides the panel
    // again.
    if (!isFirstUse && Speed() > 0) {
        isFirstUse = true;
        if (HUD* hud = HUD::Instance()) hud->HideJoystickPanel();
    }
}

float VehicleLoader::Speed() const {
    const VehicleController* c = controller.Get();
    return c ? c->Speed() : 0.0f;
}

void VehicleLoader::Move(engine::Vector2 input) {
    VehicleController* c = controller.Get();
    if (!c) return;
    // The controller goes first, so that the tires and the trailer get the speed that results from
    // this input.
    c->Move(input);
    const float speed = c->Speed();
    // Compares the squared length: 1e-10 stands for an input length of 0.00001. Below that the
    // wheels are told to steer straight, whatever TurnAmount says.
    const bool noInput = glm::dot(input, input) < 1e-10f;
    if (VehicleTires* t = tires.Get()) {
        t->Move(speed);
        t->Turn(noInput ? 0.0f : c->TurnAmount());
    }
    if (VehicleTrailer* tr = trailer.Get()) tr->Move(speed);
    FollowEngineSound(source.Get(), input);
}

void VehicleLoader::Stop() {
    if (engine::Animator* a = anim.Get()) a->SetBool("Moving", false);
}

void VehicleLoader::OnStop() {
    FadeOutEngineSound(source.Get());
    if (VehicleTires* t = tires.Get()) t->Reset();
}

// --- wood

bool VehicleLoader::Lacks(ResourceType type) const {
    // A missing container counts as empty.
    const VehicleCollector* cab = collector.Get();
    const VehicleTrailer* tr = trailer.Get();
    return (!cab || cab->IsEmpty(type)) && (!tr || tr->IsEmpty(type));
}

bool VehicleLoader::IsFull() const {
    const VehicleCollector* cab = collector.Get();
    const VehicleTrailer* tr = trailer.Get();
    // Without a cab this is false, even with a full trailer.
    return cab && cab->IsFull() && (!tr || tr->IsFull());
}

bool VehicleLoader::ResourcesEmpty() const {
    const VehicleCollector* cab = collector.Get();
    return !cab || cab->ResourcesIsEmpty();
}

bool VehicleLoader::HasSellResources() const {
    const VehicleCollector* cab = collector.Get();
    const VehicleTrailer* tr = trailer.Get();
    return (cab && !cab->ResourcesIsEmpty()) || (tr && !tr->ResourcesIsEmpty());
}

int VehicleLoader::LoaderCapacity() const {
    const VehicleCollector* cab = collector.Get();
    return cab ? cab->Capacity() : 0;
}

// The flag flips on each call, before a container is asked and whether or not one accepts. With
// the flag true and a trailer hitched, the first call asks the cab and then the trailer, the
// second the trailer and then the cab. A refusal passes the same offer on to the other container,
// so false means that neither took it. Without a trailer the cab is asked whatever the flag says.
bool VehicleLoader::Alternate(bool& flag, const std::function<bool(VehicleCollector&)>& ask) {
    const bool cabFirst = flag;
    flag = !flag;
    VehicleCollector* cab = collector.Get();
    VehicleTrailer* tr = trailer.Get();
    if (cabFirst || !tr) {
        if (cab && ask(*cab)) return true;
        return tr && ask(*tr);
    }
    if (ask(*tr)) return true;
    return cab && ask(*cab);
}

bool VehicleLoader::Collect(Resource* piece, bool isMagnet) {
    if (!piece) return false;
    // Checked before each container is asked, since the piece may be gone once the first has
    // handled it.
    engine::Ref<Resource> keep(piece);
    return Alternate(collectChanged,
                     [&](VehicleCollector& c) { return keep && c.Collect(keep.Get(), isMagnet); });
}

bool VehicleLoader::Sell(engine::Transform* point, Resource::SellCallback callback,
                         Resource::Callback onCompleted) {
    // Capturing the callbacks by reference holds because Alternate runs the lambda before it
    // returns.
    return Alternate(sellChanged, [&](VehicleCollector& c) {
        return c.Sell(point, Vector3(0, 0, -90), callback, onCompleted);
    });
}

bool VehicleLoader::Drop(engine::Transform* point, ResourceType type, Resource::Callback callback,
                         Resource::Callback onCompleted) {
    return Alternate(dropChanged,
                     [&](VehicleCollector& c) { return c.Drop(point, type, callback, onCompleted); });
}

void VehicleLoader::AddResources(const std::vector<Resource*>& pieces) {
    // Refs instead of raw pointers: a piece destroyed while an earlier one is collected then reads
    // as empty and is skipped.
    std::vector<engine::Ref<Resource>> refs(pieces.begin(), pieces.end());
    for (auto& ref : refs) {
        if (!ref) continue;
        Collect(ref.Get(), true);
        if (ref) ref->ToggleCollider(true);
    }
    OnRewardResourcesTaken.Raise();
}

void VehicleLoader::CheckCapacity() {
    if (HUD* hud = HUD::Instance()) {
        if (IsFull())
            hud->ShowFullView();
        else
            hud->HideFullView();
    }
    // This runs inside the containers' OnUpdated, so raising that event from their CheckCapacity
    // would loop back here.
    if (VehicleCollector* cab = collector.Get()) cab->CheckCapacity();
    if (VehicleTrailer* tr = trailer.Get()) tr->CheckCapacity();
}

void VehicleLoader::SetTrailer(VehicleTrailer* newTrailer) {
    if (!newTrailer) return;
    // The old trailer goes first: there is one subscription id, and overwriting it would leave the
    // old trailer still calling CheckCapacity.
    RemoveTrailer();
    trailer = newTrailer;
    trailerSubscription_ = newTrailer->OnUpdated.Subscribe(this, [this] { CheckCapacity(); });
    OnTrailerTaked.Raise(newTrailer);
}

void VehicleLoader::RemoveTrailer() {
    // Must come before the reset below, which loses the trailer that the id belongs to.
    if (VehicleTrailer* tr = trailer.Get()) tr->OnUpdated.Unsubscribe(trailerSubscription_);
    trailerSubscription_ = 0;
    trailer.Reset();
}

void VehicleLoader::TrailerRotation(Vector3 euler, float duration) {
    if (VehicleTrailer* tr = trailer.Get()) Tween::Rotate(tr->transform(), euler, duration);
}

// --- attachment slot

void VehicleLoader::PlayLoot() const {
    engine::Transform* s = slot.Get();
    if (!s || !engine::Resources::Exists(kLootEffect, ".prefab.json")) return;
    if (engine::GameObject* fx = engine::Pool::Spawn(kLootEffect, s->position(), s->rotation()))
        engine::Pool::Despawn(fx, 1.0f);
}

void VehicleLoader::PlaySound(const char* name) const {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem(name)) item->Play();
}

void VehicleLoader::Grow(engine::GameObject* model) {
    engine::Transform* t = model->transform();
    if (engine::Transform* s = slot.Get(); s && t->parent() != s) t->SetParent(s, true);
    // Stops earlier tweens on the model so that they don't fight over its scale. It then grows
    // from 0 to 1.5 and settles at 1, half a second in all.
    Tween::Kill(t);
    t->SetLocalScale(Vector3(0));
    Tween::Sequence().Append(Tween::Scale(t, 1.5f, 0.25f)).Append(Tween::Scale(t, 1.0f, 0.25f)).SetTarget(t);
}

// A second blade is refused and its model left untouched. A held battery is destroyed and its flag
// cleared before the blade goes in, which keeps the slot and the record to one attachment.
// AddBattery mirrors this.
void VehicleLoader::AddBlade(engine::GameObject* model) {
    if (!model || blade) return;
    if (engine::GameObject* held = battery.Get()) {
        if (data) data->SetTakeBattery(false);
        engine::Destroy(held);
        battery.Reset();
    }
    blade = model;
    PlayLoot();
    Grow(model);
    if (data) data->SetTakeBlade(true);
}

void VehicleLoader::AddBattery(engine::GameObject* model) {
    if (!model || battery) return;
    if (engine::GameObject* held = blade.Get()) {
        if (data) data->SetTakeBlade(false);
        engine::Destroy(held);
        blade.Reset();
    }
    battery = model;
    PlayLoot();
    Grow(model);
    if (data) data->SetTakeBattery(true);
}

// On true the slot and the record are free at once, though the model stays in the air for 0.65 s.
// On false the blade is still held.
bool VehicleLoader::RemoveBlade(engine::Transform* harvesterTarget) {
    engine::GameObject* model = blade.Get();
    if (!model) return false;
    if (!harvesterTarget) {
        engine::Log::Warning("VehicleLoader: no harvester target for the blade");
        return false;
    }
    PlaySound("Repair");
    PlayLoot();
    engine::Transform* t = model->transform();
    // Parented before the jump, so that local zero is the harvester's target and the blade follows
    // it if it moves. The turn runs from 0.4 s to 0.54 s and so ends before the landing.
    t->SetParent(harvesterTarget, true);
    Tween::Kill(t);
    Tween::Scale(t, 1.2f, 0.25f);
    Tween::LocalRotate(t, Vector3(0, 0, 0), 0.14f).SetDelay(0.4f);
    engine::Ref<engine::GameObject> keep(model);
    Tween::LocalJump(t, Vector3(0), 6, 1, 0.65f).OnComplete([this, keep] {
        LightHaptic(this);
        if (keep) engine::Destroy(keep.Get());
    });
    if (data) data->SetTakeBlade(false);
    blade.Reset();
    return true;
}

// OnComplete runs at the landing, 0.3 s after the jump starts; when the result is false it is not
// called. Unlike the blade, the battery is not parented to its target: it jumps to the position
// the target had at the call.
bool VehicleLoader::RemoveBattery(engine::Transform* target, std::function<void()> OnComplete) {
    engine::GameObject* model = battery.Get();
    if (!model) return false;
    if (!target) {
        engine::Log::Warning("VehicleLoader: no target for the battery");
        return false;
    }
    if (data) data->SetTakeBattery(false);
    engine::Transform* t = model->transform();
    Tween::Kill(t);
    Tween::Scale(t, 1.2f, 0.15f);
    // The member is reset below, so the callback needs its own reference to destroy the model.
    engine::Ref<engine::GameObject> keep(model);
    Tween::Jump(t, target->position(), 5, 1, 0.3f).OnComplete([this, keep, OnComplete] {
        LightHaptic(this);
        if (keep) engine::Destroy(keep.Get());
        if (OnComplete) OnComplete();
    });
    battery.Reset();
    return true;
}

void VehicleLoader::ResetVehicle() {
    isFirstUse = false;
    PlayerController* player = PlayerController::Instance();
    if (player) player->Move(false);
    engine::GameObject* wheels = tires ? tires->gameObject() : nullptr;
    // The wheels are off while the vehicle is put back at its start. Tires on the loader's own
    // object are left alone, because switching that object off would switch off the whole loader.
    if (wheels && wheels != gameObject()) wheels->SetActive(false);
    transform()->SetPositionAndRotation(startPosition, engine::math::Identity());
    TrailerRotation(Vector3(0, 0, 0), 0.1f);
    if (wheels && wheels != gameObject()) wheels->SetActive(true);
    if (player) player->Move(true);
}

}  // namespace VehicleEngine
