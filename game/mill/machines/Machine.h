#pragma once
// A mill machine: the loader drops pieces of its input type onto the input stack, the machine
// works the newest one first and its work clip's events turn it into outputs on the output stack.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "game/mill/machines/Machine_Data.h"
#include "game/progression/maps/UnlockListener.h"
#include "game/world/items/InteractionController.h"
#include "game/world/items/Resource.h"
#include "game/world/items/StackController.h"
#include "game/world/vehicles/VehicleForklift.h"
#include "game/world/vehicles/VehicleLoader.h"

namespace TaskSystem {
struct LevelTaskStatEvent;
}

namespace MachineSystem {

class Machine : public engine::Component {
public:
    engine::Event<> OnUpdated;

    std::string id;
    ResourceType recipe = ResourceType::LOG;
    ResourceType resource = ResourceType::DEBARKED_LOG;
    engine::Ref<engine::Transform> border, dropPoint, actionPoint, outputPoint;
    engine::Ref<StackController> inputStack, outputStack;
    engine::Ref<engine::Animator> animator;
    // The forklift's routes out to the next machine and back.
    std::vector<engine::Ref<engine::Transform>> path, returnPath;
    // Carries the outputs on; none until its pad is bought (an inactive one counts as none).
    engine::Ref<VehicleEngine::VehicleForklift> forklift;
    engine::Ref<engine::Text> outputCount;
    engine::Ref<engine::Image> productionBarImage;
    engine::Ref<engine::GameObject> productionBar, productionPanel;
    int pathWaypointIndex = 0;
    // The animator state that holds the work clip; its length times the speed is the work time.
    std::string clip = "Work";
    engine::Ref<engine::ParticleSystem> woodEffect;
    // The scene's sound played with the effect while the machine cuts; empty: silent.
    std::string sound = "Saw";
    // Speed with no upgrade; the upgrade receiver sets it through SetProductionSpeed.
    float productionSpeed = 1;

    engine::Ref<InteractionController> interaction;
    engine::Ref<UnlockSystem::UnlockListener> unlockListener;
    engine::Ref<VehicleEngine::VehicleLoader> vehicle;
    std::shared_ptr<Machine_Data> data;
    int recipeCount = 0;
    int resourceCount = 0;
    std::string tier = "Common";
    bool _spawning = false;
    bool loading = false;
    std::vector<engine::Ref<Resource>> recipes;
    std::vector<engine::Ref<Resource>> resources;
    bool dropping = false;
    engine::Ref<Resource> currentRecipe;

    static constexpr float kMinProductionSpeed = 0.05f;
    static constexpr const char* kUseTrigger = "Use";

    template <typename T>
    static void DescribeMachine(engine::TypeBuilder<T>& t) {
        t.Field("id", &T::id)
            .Field("recipe", &T::recipe)
            .Field("resource", &T::resource)
            .Field("border", &T::border)
            .Field("dropPoint", &T::dropPoint)
            .Field("actionPoint", &T::actionPoint)
            .Field("outputPoint", &T::outputPoint)
            .Field("inputStack", &T::inputStack)
            .Field("outputStack", &T::outputStack)
            .Field("animator", &T::animator)
            .Field("path", &T::path)
            .Field("returnPath", &T::returnPath)
            .Field("forklift", &T::forklift)
            .Field("outputCount", &T::outputCount)
            .Field("productionBarImage", &T::productionBarImage)
            .Field("productionBar", &T::productionBar)
            .Field("productionPanel", &T::productionPanel)
            .Field("clip", &T::clip)
            .Field("woodEffect", &T::woodEffect)
            .Field("sound", &T::sound)
            .Field("productionSpeed", &T::productionSpeed);
        t.Method("PlayEffect", &T::PlayEffect).Method("ReplaceResources", &T::ReplaceResources);
    }

    float ProductionSpeed() const { return productionSpeed; }
    // Non-positive or non-finite speeds are clamped, so work times stay finite.
    void SetProductionSpeed(float speed);
    int ResourceCount() const { return resourceCount; }
    void SetResourceCount(int count);
    bool Spawning() const { return _spawning; }
    void SetSpawning(bool value);
    engine::Transform* DropPoint() const { return dropPoint.Get(); }
    engine::Transform* TargetPoint() const { return border.Get(); }
    engine::Transform* OutputPoint() const { return outputPoint.Get(); }
    // True while an output is held back because the output stack has no room.
    bool OutputWaiting() const { return outputWaiting_; }
    // Length of the work clip at the current speed.
    float _productionTime() const;

    void Drop();
    void UseRecipe();
    void PlayEffect();
    void ResourceCollectEvent(Resource* piece, VehicleType vehicleType);
    void HandleResourceAddedToOrder(Resource* piece);
    void ResourceCompletedEvent(Resource* piece);
    void ReplaceResources();
    void UpdateProductionBar(float seconds);
    void UpdateOutputCountText();
    // Adds Common outputs at once (debug key and tutorial top-ups).
    void AddOutputs(int count, bool identityRotation, engine::Vector3 scaleTo);

    virtual void OnStart() {}
    virtual void Init();
    virtual void Produce(Resource* recipePiece);
    virtual void UnlockEvent(const std::string&);
    // Starts the forklift trip (loading, drive out, unloading, drive back).
    virtual void AutoTransfer();
    virtual bool SetForkliftTargetMachine() { return false; }
    // The forklift exists, is bought (active) and the machine's state asks for a trip now.
    virtual bool ShouldTransfer() const;
    // A piece of `type` could join the input now: the machine stands, is bought and has room.
    bool CanReceive(ResourceType type) const;
    // Stacks a delivered piece on the input and queues it; false when it cannot take it.
    bool AddResource(Resource* piece);
    VehicleEngine::VehicleForklift* ActiveForklift() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

protected:
    // What each kind differs in.
    virtual const char* OutputEvent() const = 0;
    virtual const char* TaskId() const = 0;
    virtual int OutputsPerInput() const { return 1; }
    virtual float BarTime() const = 0;
    // Places a new output before its flight and starts the flight; `from` is the input's world
    // position. `landed` runs once it is on its point.
    virtual void LaunchOutput(Resource* piece, const StackController::Point& point, engine::Vector3 from,
                              std::function<void()> landed) = 0;
    virtual engine::Vector3 RestoreEuler() const { return {0, 0, 90}; }
    // The input has reached the work spot and the clip has started.
    virtual void OnInputPlaced(Resource*) {}
    // Called by the output event of each kind: consumes the input and makes the outputs, or
    // holds them until the output stack has room.
    void MakeOutputs();
    void HandleTaskChangedCommon(int statIndex, int threshold, int amount, bool identityRotation,
                                 engine::Vector3 scaleTo, bool raiseUpdated);
    engine::SubscriptionId taskSubscription_ = 0;

    // The shared part of a trip: loads the newest outputs one every `interval` seconds.
    engine::Routine LoadForklift(VehicleEngine::VehicleForklift* f, float interval);
    // Drives `route`, storing waypoints in pathWaypointIndex; `arrived` runs at its end.
    void DriveForklift(VehicleEngine::VehicleForklift* f, const std::vector<engine::Ref<engine::Transform>>& route,
                       std::function<void()> arrived);
    engine::RoutineHandle transfer_;
    // The forklift is bought, charged and idle, and the machine is not loading it.
    VehicleEngine::VehicleForklift* IdleForklift() const;
    // The Part's rule: an idle machine sends what waits, a producing one a full load.
    bool OutputsCallForTrip(const VehicleEngine::VehicleForklift* f) const;

private:
    engine::Routine DebarkerCantingTrip();
    Resource* SpawnPiece(const std::string& tierFolder, ResourceType type, engine::Transform* parent);
    void WatchOutput(Resource* piece);
    void Unwatch(Resource* piece);
    void Repack();
    void CheckClip() const;

    bool outputWaiting_ = false;
};

// Template path of a piece: "Prefabs/Item/" + tier folder + "/" + type name.
std::string PiecePath(const std::string& tierFolder, ResourceType type);
const char* TypeName(ResourceType type);
std::string TierFolder(ResourceTier tier);

}  // namespace MachineSystem
