/*
 * Runs a pooled pickup through one life: Activate tosses it out, Land makes it collectable,
 * Collect marks it taken and starts its flight, Update carries it along, and Arrived pays out and
 * returns it to the pool. Destroy ends that life early without a reward. isArrived means taken
 * rather than delivered, and a non-null point is what sets Update moving. Gears collect themselves
 * shortly after landing and fly to the on-screen counter, while power-ups wait for a vehicle and
 * fly to the target passed to Collect.
 */
#include "game/world/forest/Item.h"

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/Timer.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/foundation/ui/PopupUI.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/TaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/HarvesterCollector.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"
#include "game/world/vehicles/VehiclePawn.h"
#include "game/world/vehicles/VehiclePowerUp.h"

TY_REGISTER(Item);

namespace {
void PlayMoney() {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* s = audio->GetItem("Money")) s->Play();
}
// Prefers the game's shared timer and falls back on the owner's own Invoke, so the delayed step
// still runs in a scene without a GameManager.
void Later(engine::Component* owner, std::function<void()> fn, float delay) {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->Timer()) gm->Timer()->Add(owner, std::move(fn), delay);
    else owner->Invoke("ItemLater", std::move(fn), delay);
}
PowerType PowerOf(ItemType type) {
    switch (type) {
        case ItemType::MEGABLADE:
            return PowerType::MegaBlade;
        case ItemType::BOOMERANG:
            return PowerType::Boomerang;
        case ItemType::MAGNET:
            return PowerType::Magnet;
        default:
            return PowerType::NoCooldown;
    }
}
}  // namespace

void Item::Start() {
    if (auto* e = engine::Engine::TryCurrent())
        harvesterCollector = e->FindObjectOfType<HarvesterCollector>(true);
    // Once per pooled instance: the harvester's pickups show only while the harvester is driven.
    if (auto* dock = VehicleChangerPoint::Instance()) dock->OnVehicleChanged.Subscribe(this, &Item::VehicleChanged);
}

void Item::VehicleChanged(VehicleEngine::VehiclePawn* pawn, float) {
    if (!pawn || type == ItemType::GEAR || type == ItemType::MAGNET) return;
    const bool harvester = pawn->type == VehicleType::Harvester;
    if (engine::Transform* model = visual.Get()) model->gameObject()->SetActive(harvester);
    if (engine::ParticleSystem* fx = effect.Get()) harvester ? fx->Play() : fx->Stop();
}

void Item::Activate(bool automation) {
    // A pooled pickup may come back with the state of its last flight.
    point = nullptr;
    isArrived = collectable = false;
    transform()->SetLocalScale(engine::Vector3(1.0f));
    if (engine::Transform* model = visual.Get()) model->gameObject()->SetActive(true);
    isAutomation = automation;
    // What removes an untaken pickup depends on its type: a gear hooks nothing, a magnet goes on
    // the next day, and the others also go when the current forest clears an area or finishes.
    if (type != ItemType::GEAR) {
        hooked_ = true;
        if (auto* days = DaySystem::DayManager::Instance())
            days->OnNextDay.Subscribe(this, &Item::DestroyEvent);
        if (type != ItemType::MAGNET) {
            ForestManager* manager = ForestManager::Instance();
            if (TreeSystem::Forest* forest = manager ? manager->CurrentForest() : nullptr) {
                forest->OnAreaCleared.Subscribe(this, &Item::Destroy);
                forest->OnFinished.Subscribe(this, &Item::Destroy);
            }
        }
    }
    // A tween left from an earlier life would pull against the toss. Land runs only when the 0.5 s
    // jump completes, and until then Collect refuses the pickup.
    engine::Tween::Kill(transform());
    const engine::Vector3 to = transform()->position() + engine::Vector3(engine::Random::Range(0.15f, 0.5f), 1.3f,
                                                                         engine::Random::Range(0.15f, 0.5f));
    engine::Tween::Jump(transform(), to, 2.0f, 1, 0.5f).OnComplete([this] { Land(); });
}

void Item::Land() {
    // This turn loops without end, so Collect has to kill the tweens on the model as well as those
    // on the root.
    if (engine::Transform* model = visual.Get(); model && (type == ItemType::MAGNET || type == ItemType::GEAR))
        engine::Tween::LocalRotate(model, engine::Vector3(0, 360, 0), 2.5f, engine::RotateMode::FullTurns)
            .SetRelative()
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Incremental);
    if (engine::ParticleSystem* fx = effect.Get()) fx->Play();
    collectable = true;
    if (type != ItemType::GEAR) return;
    Later(
        this,
        [this] {
            TutorialManager* tutorial = TutorialManager::Instance();
            // When the tutorial step starts, the gear is handed to the panel, whose callback goes
            // straight to Arrived, skipping Collect and the flight. Without a popup the gear is
            // collected as usual.
            if (tutorial && tutorial->StartEvent("GearCollect")) {
                if (PopupUI* popup = PopupUI::Instance()) {
                    popup->ShowGearPanel(this, [this] { Arrived(); });
                    return;
                }
            }
            HarvesterCollector* collector = harvesterCollector.Get();
            engine::Transform* to = collector ? collector->collectPoint.Get() : nullptr;
            Collect(to ? to : transform(), nullptr, nullptr);
        },
        0.1f);
}

bool Item::Collect(engine::Transform* target, VehicleEngine::VehiclePowerUp* harvester,
                   VehicleEngine::VehicleLoaderPowerUp* loader) {
    // A trigger in lasting contact calls this repeatedly; the first accepted call sets isArrived,
    // and later ones return false until the pickup has landed again in a new life.
    if (isArrived || !collectable) return false;
    isArrived = true;
    vehicleHarvester = harvester;
    vehicleLoader = loader;
    engine::Tween::Kill(transform());
    if (engine::ParticleSystem* fx = effect.Get()) fx->Stop();
    if (engine::Transform* model = visual.Get()) engine::Tween::Kill(model);
    if (IsPowerUp()) {
        // A MEGABLADE taken at level 7 is reported as PowerUp:MEGABLADE:7; without player stats
        // the level counts as 1.
        const int level = PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1;
        engine::Platform().analytics().Design("PowerUp:" + std::string(engine::EnumName(type)) + ":" +
                                              std::to_string(level));
    } else if (engine::Resources::Exists("Prefabs/Effects/GearCollectEffect", ".prefab.json")) {
        if (engine::GameObject* fx = engine::Pool::Spawn("Prefabs/Effects/GearCollectEffect", transform()->position(),
                                                         engine::math::Identity()))
            engine::Pool::Despawn(fx, 1.0f);
    }
    PlayMoney();
    // Held as a Ref because the power-up's lambdas use it about 0.4 s later, when the target may
    // be gone. With no target the pickup heads for itself and so arrives where it is.
    engine::Ref<engine::Transform> to(target ? target : transform());
    if (IsPowerUp()) {
        // Power-ups rise 4 units in 0.3 s, wait 0.1 s and only then get their point. Setting it
        // earlier would have the tween and Update both writing the position.
        engine::Transform* t = transform();
        const engine::Vector3 up = t->position() + engine::Vector3(engine::Random::Range(-1.5f, 1.5f), 4.0f,
                                                                   engine::Random::Range(-1.5f, 1.5f));
        engine::Tween::Rotate(t, engine::Vector3(engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f), 0),
                              0.3f)
            .SetEase(engine::Ease::Linear);
        engine::Tween::Scale(t, 1.2f, 0.3f).SetEase(engine::Ease::Linear);
        engine::Tween::Move(t, up, 0.3f).SetEase(engine::Ease::Linear).OnComplete([this, to] {
            Later(
                this,
                [this, to] {
                    if (!isArrived) return;  // removed while rising
                    PlayMoney();
                    engine::Tween::Scale(transform(), 0.6f, 0.3f);
                    point = to;
                },
                0.1f);
        });
        return true;
    }
    // The world position is kept, so the gear does not jump, but from here on it moves with the
    // camera.
    if (engine::Camera* cam = engine::Camera::main()) transform()->SetParent(cam->transform(), true);
    PlayMoney();
    engine::Tween::Scale(transform(), 0.25f, 0.6f);
    // For a gear this only starts the flight: Update steers by GearTarget and does not read this
    // target's position.
    point = to;
    return true;
}

engine::Vector3 Item::GearTarget() const {
    BladeCurrencyUI* gears = BladeCurrencyUI::Instance();
    engine::Camera* cam = engine::Camera::main();
    engine::Transform* counter = gears ? gears->Target() : nullptr;
    // Returning the gear's own position makes the remaining distance 0, so it is paid out at once
    // instead of hanging in flight.
    if (!counter || !cam) return transform()->position();
    engine::Vector3 screen = counter->position();
    screen.z = cam->nearClipPlane;
    return cam->ScreenToWorldPoint(screen);
}

void Item::Update() {
    engine::Transform* target = point.Get();
    if (!target) {
        if (isArrived && point) point = nullptr;  // its target went away: land where it is
        return;
    }
    const float dt = engine::Time::deltaTime();
    if (IsPowerUp()) {
        // Read afresh each frame to follow a moving vehicle. At 25 units per second a still target
        // 10 units away takes 0.4 s, and MoveTowards stops on the target instead of overshooting.
        const engine::Vector3 to = target->position();
        const engine::Vector3 at = engine::math::MoveTowards(transform()->position(), to, 25.0f * dt);
        transform()->SetPosition(at);
        if (engine::math::Distance(at, to) < 0.025f) Arrived();
        return;
    }
    // An automated gear skips the flight and pays out on the first Update after it was taken.
    if (isAutomation) {
        Arrived();
        return;
    }
    const engine::Vector3 to = GearTarget();
    const engine::Vector3 at = engine::math::MoveTowards(transform()->position(), to, 10.0f * dt);
    transform()->SetPosition(at);
    if (engine::math::Distance(at, to) < 0.001f) Arrived();
}

void Item::ResetMotion() {
    // isArrived is left to the callers, which both clear it; the scale is restored by the next
    // Activate.
    point = nullptr;
    collectable = false;
    engine::Tween::Kill(transform());
    transform()->SetRotation(engine::math::Identity());
}

void Item::Unhook() {
    if (!hooked_) return;
    hooked_ = false;
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.UnsubscribeAll(this);
    if (ForestManager* manager = ForestManager::Instance()) {
        // Activate hooked the forest that was current then, which may no longer be the current
        // one, so all are cleared. The OnVehicleChanged subscription stays, because Start makes it
        // just once per instance.
        for (auto& ref : manager->forests)
            if (TreeSystem::Forest* f = ref.Get()) {
                f->OnAreaCleared.UnsubscribeAll(this);
                f->OnFinished.UnsubscribeAll(this);
            }
    }
}

void Item::Arrived() {
    ResetMotion();
    isArrived = false;
    isAutomation = false;
    Unhook();
    if (type == ItemType::GEAR) {
        if (PlayerStats* stats = PlayerStats::Instance()) stats->AddBladeCurrency(1);
        if (auto* tasks = TaskSystem::TaskManager::Instance()) tasks->Process(TaskType::COLLECT_GEAR, false);
    } else if (type == ItemType::MAGNET) {
        if (VehicleEngine::VehicleLoaderPowerUp* loader = vehicleLoader.Get())
            loader->PowerUp(PowerType::Magnet, false);
        else
            engine::Log::Warning("Item: a magnet arrived with no loader to power");
    } else if (VehicleEngine::VehiclePowerUp* harvester = vehicleHarvester.Get()) {
        harvester->PowerUp(PowerOf(type), false, false);
    } else {
        engine::Log::Warning("Item: a {} arrived with no harvester to power", engine::EnumName(type));
    }
    // Cleared so that the next life of this instance cannot power a vehicle from the last one.
    vehicleHarvester = nullptr;
    vehicleLoader = nullptr;
    OnCollected.Raise();
    transform()->SetParent(nullptr, true);  // a gear flew under the camera
    engine::Pool::Despawn(gameObject());
}

// The value is unused and only fits the signature of the forest's float events. OnCollected is not
// raised, since nobody took the pickup.
void Item::Destroy(float) {
    Unhook();
    ResetMotion();
    isArrived = false;
    vehicleHarvester = nullptr;
    vehicleLoader = nullptr;
    engine::Pool::Despawn(gameObject());
}

void Item::DestroyEvent() { Destroy(0); }

void Item::OnDestroy() { Unhook(); }
