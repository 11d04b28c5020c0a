/*
 * Declares the tree as two cooperating components: the controller holds the cut state and the
 * slot, and the visual holds the models, the trunk and the current log. Control goes down from
 * Enter, Update and Cut to the visual; log events come back up and leave with the slot attached. A
 * pooled tree needs its slot, its log template and a call to Use before a blade can cut it
 * normally, and ResetTree before it is used again.
 */
#pragma once
// One pooled tree on a tree slot: the cut timer while a saw works the trunk, the resist shake,
// the fall and the log it releases. TreeVisual is its model, Branch one knock-off branch.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/world/forest/TreeController_Data.h"
#include "game/world/vehicles/VehicleType.h"

class Resource;
class Item;
namespace VehicleEngine {
class VehicleHarvester;
struct PowerEvent;
}

namespace TreeSystem {
// Forward declared, as pointers are enough here; TreeArea.h names TreeController the same way, so
// neither header has to include the other.
class SpawnPoint;

// Marks a merged forest model (preview, stumps, young forest).
class CombineForest : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CombineForest>&) {}
};

// Keeps the tree model's own mesh renderer at hand.
class TreeMesh : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> mesh;
    static void Describe(engine::TypeBuilder<TreeMesh>&) {}
    void Awake() override;
};

// Release shrinks the branch and then deactivates it; Reset brings it back at full scale for the
// tree's next use.
class Branch : public engine::Component {
public:
    bool isReleased = false;
    static void Describe(engine::TypeBuilder<Branch>&) {}
    void Release();
    void Reset();
};

// Shows one of three models: combine while untouched, topCombine once a blade has entered, and
// visual after the fall. Reset returns to the first.
class TreeVisual : public engine::Component {
public:
    engine::Event<Resource*> OnCompleted;
    engine::Event<Resource*, VehicleType> OnLogCollected;

    engine::Ref<engine::Transform> visual;
    engine::Ref<engine::Transform> topCombine;
    engine::Ref<engine::Transform> combine;
    // The part that shakes. It is separate from body, so cancelling a shake does not disturb the
    // fall.
    engine::Ref<engine::Transform> topBody;
    // The trunk that tilts and sinks; the log is spawned as its child.
    engine::Ref<engine::Transform> body;
    std::vector<engine::Ref<Branch>> branches;
    bool isEnter = false;
    // Stays empty when the forest has no such resource; no log is placed then.
    std::string logPrefab;  // pool path of the log template
    engine::Ref<Resource> currentLog;

    static void Describe(engine::TypeBuilder<TreeVisual>& t) {
        t.Field("visual", &TreeVisual::visual)
            .Field("topCombine", &TreeVisual::topCombine)
            .Field("combine", &TreeVisual::combine)
            .Field("topBody", &TreeVisual::topBody)
            .Field("body", &TreeVisual::body);
    }

    void Awake() override;
    void LoadAsset(const std::string& logName);
    void Shake(float power);
    void CancelShake();
    void Enter();
    Resource* Cut(const engine::Vector3& direction, float yAxis, float angle);
    void Init(const engine::Vector3& direction, float yAxis, float angle, bool completed);
    Resource* SpawnLog();
    void BreakBranches();
    void Reset();
    void HandleLogCompleted(Resource* log);
    void HandleLogCollected(Resource* log, VehicleType collector);

private:
    Resource* PlaceLog();
    // Lets go of the current log: unsubscribed, and back to the pool if it still lies here.
    void ReleaseLog();
    void TakeBranches();
    engine::SubscriptionId completedSub_ = 0, collectedSub_ = 0;
    // The log the two ids above belong to; an id is of use only together with the log that issued
    // it.
    engine::Ref<Resource> subscribedLog_;
    bool logTaken_ = false;  // a vehicle or the parking spot took the current log
};

class TreeController : public engine::Component {
public:
    using Callback = std::function<void()>;

    // Carries the slot, whether automation made the cut, and the log, which may be null. ForceCut
    // and CutInit do not raise it.
    engine::Event<SpawnPoint*, bool, Resource*> OnCompleted;
    // Carries the slot and the optional flag, raised when the log is completed rather than when
    // the tree falls.
    engine::Event<SpawnPoint*, bool> OnLogCompleted;
    engine::Event<SpawnPoint*, Resource*, VehicleType> OnLogCollected;

    int visualLevel = 1;
    // Local height at which the felled trunk comes to rest.
    float yAxis = 0.3f;
    // Final tilt in degrees, multiplied by the fall direction.
    float angle = 90;
    float shakePower = 3;
    float cutMultiplier = 1;
    engine::Ref<engine::ParticleSystem> dustEffect;
    engine::Ref<engine::ParticleSystem> leafEffect;
    engine::Ref<engine::ParticleSystem> highlight;
    engine::Ref<engine::ParticleSystem> glow;
    engine::Ref<TreeVisual> normalVisual;
    engine::Ref<engine::Transform> collision;
    // Target marker; while it shows, cutting this tree drops no power-up.
    engine::Ref<engine::Transform> targetPoint;
    bool isSpecial = false;
    engine::Ref<engine::Transform> cutTargetPoint;
    engine::Ref<engine::AudioSource> source;

    engine::Ref<engine::Transform> currentBlade;
    engine::Ref<TreeVisual> currentVisual;
    engine::Vector3 cutPoint{0, 0, 0};
    // Shared, so the slot stays alive while the tree refers to it; the events hand out only a raw
    // pointer.
    std::shared_ptr<SpawnPoint> spawnPoint;
    bool used = false;
    bool cutting = false;
    bool shaking = false;
    bool isOptional = false;
    // Blocks Enter, Exit, Cut and ForceCut from then on; ResetTree clears it.
    bool Completed = false;
    float enterX = 0;
    // Seconds of work so far. It survives Exit and stops of the vehicle, and only ResetTree sets
    // it back to zero.
    float timer = 0;
    bool isVibration = false;
    bool isAutomation = false;
    float specialMoneyTimer = 0, specialParticleTimer = 0;
    // Cut time given to Enter, read only while isAutomation is set.
    float autoHarvesterCutTime = 0;
    Callback callback;
    engine::Ref<Item> item;
    engine::Ref<VehicleEngine::VehicleHarvester> harvester;

    static std::shared_ptr<TreeController_Data> Data;
    // Blade power of the player's harvester and whether one of its powers runs; the harvester
    // writes these (1 and false while there is none in the scene).
    static inline float HarvesterPower = 1.0f;
    // While true, special trees lose their extra cut time.
    static inline bool HarvesterIsPower = false;
    static inline bool HarvesterIsFastCut = false;  // mega blade or boomerang

    static void Describe(engine::TypeBuilder<TreeController>& t) {
        t.Field("visualLevel", &TreeController::visualLevel)
            .Field("yAxis", &TreeController::yAxis)
            .Field("angle", &TreeController::angle)
            .Field("shakePower", &TreeController::shakePower)
            .Field("cutMultiplier", &TreeController::cutMultiplier)
            .Field("dustEffect", &TreeController::dustEffect)
            .Field("leafEffect", &TreeController::leafEffect)
            .Field("highlight", &TreeController::highlight)
            .Field("glow", &TreeController::glow)
            .Field("normalVisual", &TreeController::normalVisual)
            .Field("collision", &TreeController::collision)
            .Field("targetPoint", &TreeController::targetPoint)
            .Field("isSpecial", &TreeController::isSpecial)
            .Field("cutTargetPoint", &TreeController::cutTargetPoint)
            .Method("KickPlayer", &TreeController::KickPlayer)
            .Method("CheckUnlock", &TreeController::CheckUnlock);
    }

    // True after Use, or for any tree while the harvester's boomerang power runs.
    bool IsUsed() const;
    bool IsSpecial() const { return isSpecial; }
    int VisualLevel() const { return visualLevel; }
    SpawnPoint* Slot() const { return spawnPoint.get(); }
    // Full duration of the cut under the current power, to be compared with timer.
    float CutTimeRemaining() const;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Enter(engine::Transform* blade, float time, Callback callback, bool isAutomation);
    void Exit();
    void Use() { used = true; }
    void TargetActive(bool value);
    // Call before the tree is cut, as the direction, gear and events go through this slot.
    void SetSpawnPoint(std::shared_ptr<SpawnPoint> slot, bool isOptional);
    void LoadAsset(int level);
    void CutInit(std::shared_ptr<SpawnPoint> slot);
    void ForceCut(const engine::Vector3& direction, bool woodCompleted);
    void ResetTree();
    void CheckUnlock();
    void LogCompletedEvent(Resource* log);
    void LogCollectedEvent(Resource* log, VehicleType collector);
    void KickPlayer();
    void SpawnItem(const std::string& name);
    void ItemCollected();
    void VehiclePowerUpEvent(VehicleEngine::PowerEvent& power, bool isExtended, bool isPermanent);

private:
    void Cut();
    void Attach();
    void StopCutFeedback();
    void FlyGear();
    void PayCoin(int amount, bool isLast);
    bool Working() const;
    // Belongs to the pickup in item; zero when nothing is subscribed.
    engine::SubscriptionId itemSub_ = 0;
};
}  // namespace TreeSystem
