/*
 * Takes a tree from standing trunk to felled log. Enter arms the cut, Update adds up working time,
 * and Cut fells the trunk once that time is enough; Exit stops the feedback but keeps the time
 * reached. The visual half swaps models, tweens the fall and places a pooled log, whose completed
 * and collected events pass up through the visual and the controller to their listeners. CutInit
 * and ForceCut skip the timer and pose the tree lying. ResetTree has to run before a tree serves
 * another slot, as it drops listeners, timer, slot and log.
 */
#include "game/world/forest/TreeController.h"

#include "engine/camera/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/Timer.h"
#include "game/foundation/Vibration.h"
#include "engine/platform/Platform.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/foundation/ui/HUD.h"
#include "game/foundation/ui/MoneyUI.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/Item.h"
#include "game/world/harvester/Cockpit.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/items/Resource.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/foundation/Extensions.h"

TY_REGISTER(TreeSystem::CombineForest);
TY_REGISTER(TreeSystem::TreeMesh);
TY_REGISTER(TreeSystem::Branch);
TY_REGISTER(TreeSystem::TreeVisual);
TY_REGISTER(TreeSystem::TreeController);

namespace TreeSystem {
namespace {
// An unset or dead reference is skipped, so a tree model may lack some of its parts.
void Show(const engine::Ref<engine::Transform>& t, bool value) {
    if (engine::Transform* tr = t.Get()) tr->gameObject()->SetActive(value);
}
AudioItem* Sound(const char* name) {
    AudioManager* audio = AudioManager::Instance();
    return audio ? audio->GetItem(name) : nullptr;
}
void PlayFx(const engine::Ref<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.Get()) p->Play();
}
void StopFx(const engine::Ref<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.Get()) p->Stop();
}
CockpitSystem::CockpitController* Cockpit() {
    auto* manager = CockpitSystem::CockpitManager::Instance();
    return manager ? manager->CurrentCockpit() : nullptr;
}
void CutPanel(bool show) {
    if (auto* cockpit = Cockpit()) show ? cockpit->ShowUI() : cockpit->HideUI();
}
// Without a main camera the world position comes back unchanged, so callers still get a usable
// vector.
engine::Vector3 ScreenPoint(const engine::Vector3& world) {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->WorldToScreenPoint(world) : world;
}
void SpawnEffect(const std::string& name, const engine::Vector3& at, float life) {
    const std::string path = "Prefabs/Effects/" + name;
    // A missing effect is skipped silently; the cut itself does not depend on it.
    if (!engine::Resources::Exists(path, ".prefab.json")) return;
    if (engine::GameObject* fx = engine::Pool::Spawn(path, at, engine::math::Identity()))
        engine::Pool::Despawn(fx, life);
}
}  // namespace

// ---- TreeMesh

void TreeMesh::Awake() { mesh = GetComponent<engine::MeshRenderer>(); }

// ---- Branch

void Branch::Release() {
    // A second call must not start another shrink tween on a branch that is already going.
    if (isReleased) return;
    isReleased = true;
    // The callback holds a Ref instead of a raw pointer, so a branch destroyed during the 0.15 s
    // shrink resolves to null.
    engine::Tween::Scale(transform(), 0.0f, 0.15f).OnComplete([go = engine::Ref<engine::GameObject>(gameObject())] {
        if (engine::GameObject* g = go.Get()) g->SetActive(false);
    });
}

void Branch::Reset() {
    isReleased = false;
    // The shrink tween has to die first, or it would go on scaling the branch down and then hide
    // it again after this reset.
    engine::Tween::Kill(transform());
    transform()->SetLocalScale(engine::Vector3(1.0f));
    gameObject()->SetActive(true);
}

// ---- TreeVisual

void TreeVisual::Awake() { TakeBranches(); }

void TreeVisual::TakeBranches() {
    branches.clear();
    for (Branch* b : gameObject()->GetComponentsInChildren<Branch>()) branches.emplace_back(b);
}

// Only the pool path is kept here. With no current forest it ends up empty, and PlaceLog then
// warns and returns null, so this has to run before the tree falls.
void TreeVisual::LoadAsset(const std::string& logName) {
    ForestManager* manager = ForestManager::Instance();
    Forest* forest = manager ? manager->CurrentForest() : nullptr;
    logPrefab = forest ? forest->GetResource(logName) : std::string();
}

void TreeVisual::Shake(float power) {
    engine::Transform* top = topBody.Get();
    if (!top) return;
    // Loops without end; CancelShake is what stops it.
    engine::Tween::PunchRotation(top, engine::Vector3(0, power, 0), 0.1f, 10, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
}

void TreeVisual::CancelShake() {
    engine::Transform* top = topBody.Get();
    if (!top) return;
    engine::Tween::Kill(top);
    // Killing the tween leaves the top at whatever angle the punch had reached, so the rotation is
    // set back by hand.
    top->SetLocalRotation(engine::math::Identity());
}

void TreeVisual::Enter() {
    // A blade can come and go several times on one tree; the model swap happens on the first visit
    // and counts until Reset.
    if (isEnter) return;
    isEnter = true;
    Show(combine, false);
    Show(visual, false);
    Show(topCombine, true);
}

// Spawns the log as a child of the trunk, so it falls along with it, and moves both subscriptions
// over to it. Returns null when there is no template, no trunk or no Resource on the spawned
// object.
Resource* TreeVisual::PlaceLog() {
    engine::Transform* parent = body.Get();
    if (logPrefab.empty() || !parent) {
        engine::Log::Warning("TreeVisual {}: no log template or trunk", gameObject()->name());
        return nullptr;
    }
    engine::GameObject* go = engine::Pool::Spawn(logPrefab, parent->position(), parent->rotation(), parent);
    Resource* log = go ? go->GetComponent<Resource>() : nullptr;
    if (!log) {
        // An object without a Resource could not report anything, so it goes straight back to the
        // pool.
        if (go) engine::Pool::Despawn(go);
        return nullptr;
    }
    go->transform()->SetLocalPosition(engine::Vector3(0.0f));
    go->transform()->SetLocalRotation(engine::math::Identity());
    // The old log's handlers are dropped before the ids are overwritten below; afterwards they
    // could no longer be found.
    if (Resource* old = subscribedLog_.Get()) {
        old->OnCompleted.Unsubscribe(completedSub_);
        old->OnCollected.Unsubscribe(collectedSub_);
    }
    completedSub_ = log->OnCompleted.Subscribe(this, &TreeVisual::HandleLogCompleted);
    collectedSub_ = log->OnCollected.Subscribe(this, &TreeVisual::HandleLogCollected);
    subscribedLog_ = log;
    // A new log belongs to this tree until its collected event arrives, which decides whether
    // ReleaseLog may return it to the pool.
    logTaken_ = false;
    log->OnReset();
    currentLog = log;
    return log;
}

// Fells the trunk in two stages. With yAxis 0.3 and angle 90 it sinks to 0.1 while turning to 46
// degrees, then rises to 0.3 and bounces out to 90. The log is returned at once, long before it is
// released. Without a trunk nothing is animated.
Resource* TreeVisual::Cut(const engine::Vector3& direction, float yAxis, float angle) {
    CancelShake();
    Show(topCombine, false);
    Show(visual, true);
    Resource* log = PlaceLog();
    // Collected again after PlaceLog, so that branches under the newly attached log are in the
    // list BreakBranches walks.
    TakeBranches();
    static const char* kCheers[] = {"Poof", "Wow", "Crack"};
    engine::Transform* trunk = body.Get();
    if (!trunk) return log;
    SpawnEffect(kCheers[engine::Random::Range(0, 3)], trunk->position() + engine::Vector3(0, 0.3f, 0), 1.0f);
    engine::Tween::LocalMoveY(trunk, yAxis - 0.2f, 0.5f);
    engine::Tween::LocalRotate(trunk, direction * 46.0f, 0.75f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([this, trunk = engine::Ref<engine::Transform>(trunk), direction, yAxis, angle] {
            engine::Transform* t = trunk.Get();
            if (!t) return;
            engine::Tween::LocalMoveY(t, yAxis, 0.3f);
            engine::Tween::LocalRotate(t, direction * angle, 0.75f).SetEase(engine::Ease::OutBounce);
            // Runs 0.3 s after the first stage, about 1.05 s after the cut, while the 0.75 s
            // bounce is still going. The log is looked up again then, as it may be gone by that
            // time.
            auto release = [this] {
                if (Resource* l = currentLog.Get()) l->Release();
                BreakBranches();
            };
            GameManager* gm = GameManager::Instance();
            // The game timer is preferred; the component's own Invoke covers scenes without one.
            if (gm && gm->Timer()) gm->Timer()->Add(this, release, 0.3f);
            else Invoke("ReleaseLog", release, 0.3f);
        });
    return log;
}

// Poses a tree that was felled earlier, with no animation. It ends in the same pose as Cut:
// direction (0, 0, -1) and angle 90 give Euler angles (0, 0, -90). If the log is already done, the
// trunk is hidden and no log is spawned.
void TreeVisual::Init(const engine::Vector3& direction, float yAxis, float angle, bool completed) {
    Show(combine, false);
    Show(visual, true);
    TakeBranches();
    engine::Transform* trunk = body.Get();
    if (!trunk) return;
    if (completed) {
        trunk->gameObject()->SetActive(false);
        return;
    }
    trunk->SetLocalPosition(engine::Vector3(0, yAxis, 0));
    trunk->SetLocalEulerAngles(direction * angle);
    SpawnLog();
}

// The counterpart of the delayed release in Cut: the log is freed at once, the branches vanish
// without a tween, and the current forest is told about the log.
Resource* TreeVisual::SpawnLog() {
    Resource* log = PlaceLog();
    if (!log) return nullptr;
    log->Release();
    for (auto& b : branches)
        if (Branch* br = b.Get()) br->gameObject()->SetActive(false);
    if (ForestManager* manager = ForestManager::Instance())
        if (Forest* forest = manager->CurrentForest()) forest->LoadLogSpawned(log);
    return log;
}

void TreeVisual::BreakBranches() {
    for (auto& b : branches)
        if (Branch* br = b.Get()) br->Release();
}

void TreeVisual::ReleaseLog() {
    Resource* log = subscribedLog_.Get();
    if (log) {
        if (completedSub_) log->OnCompleted.Unsubscribe(completedSub_);
        if (collectedSub_) log->OnCollected.Unsubscribe(collectedSub_);
        // A log still lying here would come back with the reused tree and could mark another
        // slot's log as done; one a vehicle took goes on without this tree.
        if (!logTaken_ && !log->IsCompleted()) log->ReturnToPool();
    }
    // Zero means not subscribed. Clearing the ids and references makes a repeated call harmless.
    completedSub_ = collectedSub_ = 0;
    subscribedLog_ = nullptr;
    currentLog = nullptr;
    logTaken_ = false;
}

void TreeVisual::Reset() {
    // Comes first, while the log is still known, so a log left under the trunk is not carried into
    // the tree's next use.
    ReleaseLog();
    isEnter = false;
    Show(combine, true);
    Show(visual, false);
    Show(topCombine, false);
    CancelShake();
    if (engine::Transform* trunk = body.Get()) {
        // A fall still in progress would keep moving the trunk after it has been stood up again.
        engine::Tween::Kill(trunk);
        trunk->SetLocalPosition(engine::Vector3(0, 0.6f, 0));
        trunk->SetLocalRotation(engine::math::Identity());
        trunk->gameObject()->SetActive(true);
    }
    for (auto& b : branches)
        if (Branch* br = b.Get()) br->Reset();
}

// Reports once per log: it unsubscribes itself and zeroes the id before raising, so ReleaseLog has
// nothing left to drop for this event.
void TreeVisual::HandleLogCompleted(Resource* log) {
    if (log) log->OnCompleted.Unsubscribe(completedSub_);
    completedSub_ = 0;
    OnCompleted.Raise(log);
}

void TreeVisual::HandleLogCollected(Resource* log, VehicleType collector) {
    if (log) log->OnCollected.Unsubscribe(collectedSub_);
    collectedSub_ = 0;
    // From here on the collector has the log, and ReleaseLog will no longer send it back to the
    // pool.
    logTaken_ = true;
    OnLogCollected.Raise(log, collector);
}

// ---- TreeController

std::shared_ptr<TreeController_Data> TreeController::Data;

void TreeController::Awake() {
    DataManager* dm = DataManager::Instance();
    Data = dm ? dm->GetData<TreeController_Data>(TreeController_Data::kId) : nullptr;
    // Data is static and shared by the trees; a fresh record stands in when the manager is absent
    // or has none.
    if (!Data) Data = std::make_shared<TreeController_Data>();
    source = GetComponentInChildren<engine::AudioSource>(true);
    // The harvester may be missing from the scene, which is why each later use checks the
    // reference.
    harvester = engine::Engine::Current().FindObjectOfType<VehicleEngine::VehicleHarvester>(true);
    if (auto* h = harvester.Get()) h->OnPowerUp.Subscribe(this, &TreeController::VehiclePowerUpEvent);
}

// A tree normally has to be opened by Use before a blade can work it; while the boomerang power
// runs, trees not yet opened count as well.
bool TreeController::IsUsed() const {
    const auto* h = harvester.Get();
    return used || (h && h->IsPowerBoomerang);
}

void TreeController::VehiclePowerUpEvent(VehicleEngine::PowerEvent&, bool, bool) {
    // The mega blade cuts without the panel, so it is hidden when that power starts, and Enter
    // does not show it while it runs.
    if (const auto* h = harvester.Get(); h && h->IsPowerMegaBlade) CutPanel(false);
}

void TreeController::Start() { CheckUnlock(); }

// Despite its name this is the whole time the cut takes, not reduced by the timer. Before the
// final factor, power 2 gives 0.5 for a normal tree; a special tree with multiplier 3 gives 1.5,
// or 0.5 again while a harvester power runs. Automation uses the time passed to Enter instead.
float TreeController::CutTimeRemaining() const {
    float t;
    const float power = HarvesterPower > 0 ? HarvesterPower : 1.0f;  // a zero power would never cut
    if (isAutomation) t = autoHarvesterCutTime;
    else if (!isSpecial || HarvesterIsPower) t = 1.0f / power;
    else {
        auto* dm = DataManager::Instance();
        const float multiplier = dm && dm->Config() ? dm->Config()->BigTreePowerMultiplier : 1.0f;
        t = (1.0f / power) * multiplier;
    }
    return t * static_cast<float>(ABParameters::CUT_TREE_TIME_NEEDED);
}

void TreeController::SetSpawnPoint(std::shared_ptr<SpawnPoint> slot, bool optional) {
    spawnPoint = std::move(slot);
    isOptional = optional;
}

void TreeController::LoadAsset(int) {
    TreeVisual* v = normalVisual.Get();
    if (!v) return;
    // The tree's own level picks the log: level 2 asks for "Log_2", while a special tree asks for
    // "SLog" at any level.
    v->LoadAsset(isSpecial ? std::string("SLog") : "Log_" + std::to_string(visualLevel));
}

void TreeController::TargetActive(bool value) { Show(targetPoint, value); }

// Can be called repeatedly, as both CheckUnlock and CutInit do: the old subscriptions go first, so
// a log event is not handled twice.
void TreeController::Attach() {
    if (TreeVisual* old = currentVisual.Get()) {
        old->OnCompleted.UnsubscribeAll(this);
        old->OnLogCollected.UnsubscribeAll(this);
    }
    currentVisual = normalVisual;
    if (TreeVisual* v = currentVisual.Get()) {
        v->OnCompleted.Subscribe(this, &TreeController::LogCompletedEvent);
        v->OnLogCollected.Subscribe(this, &TreeController::LogCollectedEvent);
    }
}

void TreeController::CheckUnlock() {
    Attach();
    // A tree felled before Start ran keeps the look it was given; it needs only the subscriptions.
    if (Completed) return;
    if (TreeVisual* v = normalVisual.Get()) v->gameObject()->SetActive(true);
}

// Automation works without pause. The player's blade bites only while the vehicle moves forward,
// so parking against a trunk does not cut it.
bool TreeController::Working() const {
    if (isAutomation) return true;
    PlayerController* player = PlayerController::Instance();
    VehiclePawn* pawn = player ? player->Pawn() : nullptr;
    return pawn && pawn->Speed() > 0;
}

void TreeController::Enter(engine::Transform* blade, float time, Callback onCut, bool automation) {
    if (Completed || !IsUsed()) return;
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        // The tutorial holds cutting back: always during ClaimTask, and during ShowTemperature
        // unless the current forest's own tutorial is active.
        if (tutorial->EventIsActive("ClaimTask")) return;
        ForestManager* manager = ForestManager::Instance();
        Forest* forest = manager ? manager->CurrentForest() : nullptr;
        if (tutorial->EventIsActive("ShowTemperature") && !(forest && forest->IsTutorialActive())) return;
    }
    if (TreeVisual* v = currentVisual.Get()) v->Enter();
    currentBlade = blade;
    isAutomation = automation;
    autoHarvesterCutTime = time;
    // Remembered so that Cut can tell which way the blade moved along x during the visit.
    enterX = blade ? blade->position().x : 0.0f;
    cutPoint = blade ? blade->position() : transform()->position();
    callback = std::move(onCut);
    cutting = true;
    if (const auto* h = harvester.Get(); !(h && h->IsPowerMegaBlade)) CutPanel(true);
}

void TreeController::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Alpha7))
        engine::Log::Info("CutTimeRemanining: {}", CutTimeRemaining());
    if (!cutting) return;
    // Pauses the player's cut while the harvester reports itself not in use; an automated cut goes
    // on.
    if (const auto* h = harvester.Get(); currentBlade && h && h->NotUsed() && !isAutomation) return;
    const float dt = engine::Time::deltaTime();
    if (Working()) {
        // Started once per stretch of work. StopCutFeedback clears the flag, so vibration and
        // sound start again when the vehicle moves on after a stop.
        if (!isVibration && !isAutomation) {
            isVibration = true;
            if (Vibration* v = Vibration::Instance()) v->StartContinuous(0.015f, 0.015f, CutTimeRemaining(), this);
            if (AudioItem* cut = Sound("Cut")) cut->Play();
        }
        timer += dt;
        if (isSpecial && !isAutomation) {
            specialMoneyTimer += dt;
            specialParticleTimer += dt;
            // A special tree pays the player's level in coins about every 0.1 s; at level 4 that
            // comes to some 40 coins per second. The timer restarts at zero, so one frame pays at
            // most once.
            if (specialMoneyTimer >= 0.1f) {
                specialMoneyTimer = 0;
                PayCoin(PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1, false);
            }
            if (specialParticleTimer >= 1) {
                specialParticleTimer = 0;
                static const char* kCheers[] = {"HoldOn", "DontStop", "KeepPushing"};
                engine::Transform* at = cutTargetPoint.Get() ? cutTargetPoint.Get() : transform();
                const engine::Vector3 pos = at->position() + engine::Vector3(0, 1, 0) +
                                            engine::Vector3(1, 0, 0) * static_cast<float>(engine::Random::Range(-1, 1));
                SpawnEffect(kCheers[engine::Random::Range(0, 3)], pos, 0.9f);
            }
        }
        if (!isAutomation) {
            if (auto* cockpit = Cockpit()) cockpit->SetProcessContent(timer, CutTimeRemaining());
        } else if (ABParameters::PERMANENT_AUTO_HARVESTER_ON)
            if (HUD* hud = HUD::Instance()) hud->SetAutoHarvesterContent(timer, CutTimeRemaining());
        // Mega blade and boomerang bring down even a special tree in 0.2 s, ignoring its
        // multiplier. Automation keeps its own time.
        const float needed = !isAutomation && HarvesterIsFastCut ? 0.2f : CutTimeRemaining();
        if (timer >= needed) {
            Cut();
        } else if (!shaking) {
            shaking = true;
            PlayFx(leafEffect);
            // Any level from 1 up doubles the shake, so the default power of 3 becomes 6.
            const float power = shakePower * (visualLevel >= 1 ? 2.0f : 1.0f);
            if (TreeVisual* v = currentVisual.Get()) v->Shake(power);
            PlayFx(dustEffect);
            if (auto* h = harvester.Get(); h && !isAutomation) h->Shake(power);
        }
    } else if (shaking) {
        // The vehicle stopped in mid-cut: the feedback ends but cutting and the timer stay as they
        // are, so the work resumes where it paused.
        StopCutFeedback();
        shaking = false;
        StopFx(leafEffect);
        if (TreeVisual* v = currentVisual.Get()) v->CancelShake();
        if (auto* h = harvester.Get()) h->CancelShake();
        StopFx(dustEffect);
    }
}

void TreeController::StopCutFeedback() {
    isVibration = false;
    if (Vibration* v = Vibration::Instance()) v->StopContinuous();
    if (AudioItem* cut = Sound("Cut")) cut->Stop(0.3f);
}

// Ends a visit without clearing the timer. The callback is dropped before the possible Cut at the
// end, so that cut no longer calls it.
void TreeController::Exit() {
    if (Completed || !IsUsed()) return;
    cutting = false;
    shaking = false;
    StopFx(dustEffect);
    callback = nullptr;
    StopFx(leafEffect);
    if (TreeVisual* v = currentVisual.Get()) v->CancelShake();
    if (auto* h = harvester.Get()) h->CancelShake();
    CutPanel(false);
    StopCutFeedback();
    if (isSpecial && !isAutomation) {
        specialMoneyTimer = 0;
        // Leaving a special tree pays a closing sum of five times the level, for example 15 at
        // level 3.
        PayCoin((PlayerStats::Instance() ? PlayerStats::Instance()->Level() : 1) * 5, true);
    }
    // The needed time is worked out afresh, so a harvester power gained since the last frame can
    // make the time already spent sufficient.
    if (timer >= CutTimeRemaining() && !isAutomation && !isSpecial) Cut();
}

void TreeController::PayCoin(int amount, bool isLast) {
    engine::Transform* at = cutTargetPoint.Get() ? cutTargetPoint.Get() : transform();
    const engine::Vector3 p = ScreenPoint(at->position());
    if (MoneyUI* money = MoneyUI::Instance()) money->GenerateTreeMoneyItemsOverTime(amount, p, p, isLast);
    else if (PlayerStats* stats = PlayerStats::Instance()) stats->AddMoney(amount);  // no HUD: straight in
}

void TreeController::KickPlayer() {
    if (auto* dock = VehicleChangerPoint::Instance()) dock->Cancel();
    if (FloatingUI* toast = FloatingUI::Instance()) toast->Show("Upgrade your blade power", 150, 0);
}

// Spawns a pickup at the tree and follows its collection. Only the latest one is tracked: the
// handler on the former is removed before the reference and id are replaced.
void TreeController::SpawnItem(const std::string& name) {
    const std::string path = "Prefabs/Item/" + name;
    engine::GameObject* go = engine::Resources::Exists(path, ".prefab.json")
                                 ? engine::Pool::Spawn(path, transform()->position(), engine::math::Identity())
                                 : nullptr;
    Item* pickup = go ? go->GetComponent<Item>() : nullptr;
    if (!pickup) {
        engine::Log::Warning("TreeController {}: no pickup {}", gameObject()->name(), path);
        if (go) engine::Pool::Despawn(go);
        return;
    }
    if (Item* old = item.Get()) old->OnCollected.Unsubscribe(itemSub_);
    item = pickup;
    itemSub_ = pickup->OnCollected.Subscribe(this, &TreeController::ItemCollected);
    pickup->Activate(isAutomation);
}

void TreeController::ItemCollected() {
    Item* pickup = item.Get();
    if (!pickup) return;
    // Collected gear is noted in the slot's saved record, after which GenerateGear returns false
    // for that slot.
    if (pickup->Type() == ItemType::GEAR && spawnPoint) spawnPoint->OnCollectGear();
    pickup->OnCollected.Unsubscribe(itemSub_);
    itemSub_ = 0;
}

void TreeController::FlyGear() {
    BladeCurrencyUI* gears = BladeCurrencyUI::Instance();
    if (!gears) {
        // No HUD in the scene: credit it straight away so the gear is not lost.
        if (PlayerStats* stats = PlayerStats::Instance()) stats->AddBladeCurrency(1);
        return;
    }
    const engine::Vector3 p = ScreenPoint(transform()->position());
    gears->GenerateItems(1, p, p, "progression", "cut_tree", 1, 1, ResourceFlowReason::progression);
}

void TreeController::Cut() {
    if (Completed || !IsUsed()) return;
    if (callback) {
        // Moved into a local so that a change to the member during the call cannot destroy the
        // function while it runs.
        Callback c = std::move(callback);
        c();
    }
    cutting = false;
    shaking = false;
    StopFx(dustEffect);
    callback = nullptr;
    StopCutFeedback();
    if (auto* h = harvester.Get()) h->CancelShake();
    if (isSpecial) {
        specialMoneyTimer = 0;
        if (isAutomation) {
            if (PlayerStats* stats = PlayerStats::Instance()) {
                // An automated cut pays no coins along the way, so it gets one sum here: level 3
                // gives 3 * 60 + 5 = 185. The player, already paid while cutting, gets a final 5.
                const int m = stats->Level() * 60 + 5;
                stats->AddMoney(m);
                engine::Platform().analytics().ResourceFlowEvent(engine::ResourceFlow::Source, "money", m,
                                                                 "progression", "special_tree_automation");
            }
        } else {
            PayCoin(5, true);
        }
    }
    engine::Transform* blade = currentBlade.Get();
    const float travelled = blade ? blade->position().x - enterX : 0.0f;
    // The blade's path decides the fall: entering at x 2.0 and cutting at 2.5 gives (0, 0, -1). No
    // movement, a move the other way or a lost blade gives (0, 0, 1).
    const engine::Vector3 side = travelled > 0 ? engine::Vector3(0, 0, -1) : engine::Vector3(0, 0, 1);
    // Kept in the slot's record so that CutInit can lay the tree the same way later.
    if (spawnPoint) spawnPoint->SetDirection(side);
    if (engine::AudioSource* fall = source.Get()) fall->Play();
    Show(collision, false);
    StopFx(leafEffect);
    Resource* log = nullptr;
    if (TreeVisual* v = currentVisual.Get()) log = v->Cut(side, yAxis, angle);
    StopFx(highlight);
    StopFx(glow);
    if (spawnPoint && spawnPoint->GenerateGear()) FlyGear();
    if (ForestManager* manager = ForestManager::Instance()) {
        TutorialManager* tutorial = TutorialManager::Instance();
        // Read before the marker is hidden below; a tree still marked as a target drops no
        // power-up.
        const bool markerShown = targetPoint && targetPoint->gameObject()->activeSelf();
        if (manager->PowerUpGenerating() && !markerShown &&
            (!tutorial || tutorial->EventIsCompleted("UpgradeCenter"))) {
            SpawnItem(engine::Random::Range(0, 101) > 50 ? "Boomerang" : "NoCooldown");
            // Withdraws the pending request once it has been served, so the following trees do not
            // drop one too.
            manager->CancelPowerUpGenerate(true);
        }
    }
    Show(targetPoint, false);
    // Set before the event goes out, so listeners already see the tree as completed and a further
    // cut returns at once.
    Completed = true;
    const bool automation = isAutomation;
    // The log is null if none could be placed, and the slot is null if none was set.
    OnCompleted.Raise(spawnPoint.get(), automation, log);
    isAutomation = false;
    CutPanel(false);
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->Process(TaskType::CUT_TREE);
    if (Data) Data->SetCutTreeCounter(Extensions::SaturatingAdd(Data->CutTreeCounter(), 1));
}

// Restores a tree whose slot was cut before: no event, reward or counter. The slot is only read
// here; later log events carry the one given to SetSpawnPoint.
void TreeController::CutInit(std::shared_ptr<SpawnPoint> slot) {
    Completed = true;
    if (TreeVisual* v = normalVisual.Get()) v->gameObject()->SetActive(true);
    Attach();
    StopFx(highlight);
    StopFx(glow);
    Show(collision, false);
    Show(targetPoint, false);
    if (TreeVisual* v = currentVisual.Get(); v && slot)
        v->Init(slot->CutDirection(), yAxis, angle, slot->LogCompleted());
}

// Fells the tree at once without a blade. It raises no OnCompleted, so it marks the slot itself,
// but the slot's gear is still paid out. With woodCompleted true no log appears.
void TreeController::ForceCut(const engine::Vector3& direction, bool woodCompleted) {
    if (Completed) return;
    Completed = true;
    Attach();
    if (spawnPoint) {
        spawnPoint->SetDirection(direction);
        spawnPoint->OnCompleted();
    }
    StopFx(highlight);
    StopFx(glow);
    if (spawnPoint && spawnPoint->GenerateGear()) FlyGear();
    Show(collision, false);
    if (TreeVisual* v = currentVisual.Get()) v->Init(direction, yAxis, angle, woodCompleted);
}

void TreeController::ResetTree() {
    // Back to the pool: whoever listened (an area, the forest of that day) lets go, so the tree
    // respawned for another day's forest reports its cuts to that forest alone.
    OnCompleted.Clear();
    OnLogCompleted.Clear();
    OnLogCollected.Clear();
    // Clearing used closes the tree again: until the next Use, Enter refuses it unless the
    // boomerang power is running.
    Completed = used = cutting = shaking = isVibration = false;
    isAutomation = false;
    enterX = 0;
    timer = 0;
    specialMoneyTimer = specialParticleTimer = 0;
    callback = nullptr;
    // A pickup may outlive the tree's stay on this slot; collecting it later must not write to the
    // next slot.
    if (Item* pickup = item.Get()) pickup->OnCollected.Unsubscribe(itemSub_);
    item = nullptr;
    itemSub_ = 0;
    spawnPoint.reset();
    Show(collision, true);
    if (TreeVisual* v = normalVisual.Get()) v->Reset();
}

// Adds the slot and the optional flag, which the visual does not know, before passing the event
// on.
void TreeController::LogCompletedEvent(Resource*) { OnLogCompleted.Raise(spawnPoint.get(), isOptional); }

void TreeController::LogCollectedEvent(Resource* log, VehicleType collector) {
    OnLogCollected.Raise(spawnPoint.get(), log, collector);
}

}  // namespace TreeSystem
