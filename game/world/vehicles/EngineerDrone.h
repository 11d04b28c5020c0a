#pragma once
// The engineer drone: every player's flying helper that lifts the logs lying in the current
// forest onto its small stack and drops them on the parking spot for the loader. The
// controller starts it once the map's delivered content is in; the drone never stops.
#include <memory>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "game/foundation/Singleton.h"
#include "game/world/items/StackController.h"
#include "game/world/vehicles/EngineerDrone_Data.h"

class Resource;
class EngineerDroneAI;

// Spins a fan about its up axis while enabled.
class DroneFanRotator : public engine::Component {
public:
    float speed = 1440;  // degrees per second
    static void Describe(engine::TypeBuilder<DroneFanRotator>& t) { t.Field("speed", &DroneFanRotator::speed); }
    void Update() override;
};

class EngineerDroneController : public Singleton<EngineerDroneController> {
public:
    // Every player's extra carrying room.
    static constexpr int kExtraCapacity = 3;

    engine::Event<bool> OnEngineerDroneWorkingChanged;

    engine::Ref<engine::Transform> restPoint;
    engine::Ref<EngineerDroneAI> engineerDroneAI;
    bool isWorking = false;
    bool isPermanent = false;
    int maxLogCapacity = 5;
    int extraCapacity = kExtraCapacity;
    engine::Ref<engine::ParticleSystem> greenHighlight;
    engine::Ref<engine::TextMesh> remainingTimeText;
    bool initialized = false;
    std::shared_ptr<EngineerDrone_Data> data;

    static void Describe(engine::TypeBuilder<EngineerDroneController>& t) {
        t.Field("restPoint", &EngineerDroneController::restPoint)
            .Field("maxLogCapacity", &EngineerDroneController::maxLogCapacity)
            .Field("extraCapacity", &EngineerDroneController::extraCapacity)
            .Field("greenHighlight", &EngineerDroneController::greenHighlight)
            .Field("remainingTimeText", &EngineerDroneController::remainingTimeText);
    }

    int MaxLogCapacity() const { return maxLogCapacity + extraCapacity; }
    bool IsDroneActive() const { return isWorking; }
    engine::Transform* RestPoint() const { return restPoint.Get(); }

    void Init();
    void ActivatePermanentDrone();
    void HandleAssetLoaded(bool loading);

    void Awake() override;
    void Start() override;
};

class EngineerDroneAI : public engine::Component {
public:
    static constexpr float kHoverOffset = 3;      // toward -z of a log, toward +z of the spot
    static constexpr float kNearEnough = 0.2f;    // no flight below this distance
    static constexpr float kUnloadSpeedFactor = 0.625f;
    static constexpr float kRestSpeed = 5;
    static constexpr float kLeastSpeed = 0.5f;    // a remote speed of 0 or less becomes this
    static constexpr const char* kToDrop = "DroneGoesToDropLogs";
    static constexpr const char* kToRest = "DroneGoesToRestPoint";
    static constexpr const char* kToCollect = "DroneGoesToCollectLog";

    engine::Ref<StackController> stackController;
    engine::Ref<engine::ParticleSystem> whirlwind1, whirlwind2;
    engine::Ref<engine::GameObject> targetLogFx;
    std::vector<engine::Ref<DroneFanRotator>> fans;
    engine::Ref<EngineerDroneController> engineerDroneController;
    std::vector<engine::Ref<Resource>> resources;
    bool tryingToCollectLog = false;
    bool tryingToDropLogs = false;
    engine::Ref<Resource> targetLog;

    static void Describe(engine::TypeBuilder<EngineerDroneAI>& t) {
        t.Field("stackController", &EngineerDroneAI::stackController)
            .Field("whirlwind1", &EngineerDroneAI::whirlwind1)
            .Field("whirlwind2", &EngineerDroneAI::whirlwind2)
            .Field("targetLogFx", &EngineerDroneAI::targetLogFx)
            .Method("CheckWorkState", &EngineerDroneAI::CheckWorkState);
    }

    // The collecting flight speed: the remote value, kept above zero.
    static float CollectSpeed();
    // Where the drone waits beside a log, and where it unloads beside the parking spot.
    static engine::Vector3 HoverPoint(const engine::Vector3& log, float restHeight);
    static engine::Vector3 DropPoint(const engine::Vector3& spot, float restHeight);

    void Init(EngineerDroneController* owner);
    void StartWorking();
    void StopWorking();
    void CheckWorkState();
    void CollectLog();
    void DropLogs();
    void Rest();
    void AddResource(Resource* resource);
    Resource* Drop();
    void DropAll();

    engine::Routine CollectLogCooldown();
    engine::Routine DropLogsToStack();

private:
    int Filled() const;
    bool Full() const;
    float RestHeight() const;
    void FlyTo(const engine::Vector3& point, float speed, const char* id, std::function<void()> onArrival);
    static void KillFlights();
    // Parks a dropped log on the spot; one the spot refuses is let go where it is.
    void Park(Resource* log, float time);
    bool noRoom_ = false;  // the last lift found no slot: unload before trying again
};
