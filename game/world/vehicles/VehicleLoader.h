#pragma once
// The player's own vehicle: drives with the shared driving model, carries wood in its cab and
// its hitched trailer, and holds at most one attachment (a spare blade or a battery). Every
// place that takes or gives wood talks to the loader, which spreads the calls over cab and
// trailer so that both fill and empty together.
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/platform/AudioSource.h"
#include "game/world/items/Resource.h"
#include "game/world/vehicles/VehicleCollector.h"
#include "game/world/vehicles/VehicleController.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"
#include "game/world/vehicles/VehicleLoader_Data.h"
#include "game/world/vehicles/VehiclePawn.h"
#include "game/world/vehicles/VehicleTires.h"
#include "game/world/vehicles/VehicleTrailer.h"
#include "game/world/vehicles/VehicleUpgrade.h"

namespace VehicleEngine {

class VehicleLoader : public VehiclePawn {
public:
    engine::Event<VehicleTrailer*> OnTrailerTaked;
    engine::Event<> OnRewardResourcesTaken;

    engine::Ref<engine::Transform> slot;   // where the attachment sits
    engine::Ref<engine::Transform> joint;  // the trailer hitch
    std::shared_ptr<VehicleLoader_Data> data;
    engine::Ref<VehicleLoaderPowerUp> vehicleLoaderPower;
    engine::Ref<VehicleController> controller;
    engine::Ref<VehicleUpgrade> upgrade;
    engine::Ref<VehicleTires> tires;
    engine::Ref<VehicleCollector> collector;  // the cab
    engine::Ref<VehicleTrailer> trailer;      // while hitched
    engine::Ref<engine::AudioSource> source;  // engine sound
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> blade, battery;
    engine::Vector3 startPosition{0, 0, 0};
    bool isFirstUse = false;
    bool collectChanged = true, sellChanged = true, dropChanged = true;

    static void Describe(engine::TypeBuilder<VehicleLoader>& t) {
        DescribePawn(t);
        t.Field("slot", &VehicleLoader::slot).Field("joint", &VehicleLoader::joint);
    }

    // Cab full, and no trailer or the trailer full too.
    bool IsFull() const;
    // The cab carries nothing (the trailer is not consulted).
    bool ResourcesEmpty() const;
    bool LogsEmpty() const { return Lacks(ResourceType::LOG); }
    bool DebarkedLogsIsEmpty() const { return Lacks(ResourceType::DEBARKED_LOG); }
    bool CantsIsEmpty() const { return Lacks(ResourceType::CANT); }
    bool PlanksIsEmpty() const { return Lacks(ResourceType::PLANK); }
    // The cab or a hitched trailer carries something.
    bool HasSellResources() const;
    // The cab's counted capacity (trailer not included).
    int LoaderCapacity() const;
    bool TakeBlade() const { return data && data->TakeBlade(); }
    bool TakeBattery() const { return data && data->TakeBattery(); }
    engine::Transform* Slot() const { return slot.Get(); }
    engine::Transform* Joint() const { return joint.Get(); }
    VehicleCollector* Collector() const { return collector.Get(); }
    VehicleTrailer* Trailer() const { return trailer.Get(); }
    VehicleUpgrade* Upgrade() const { return upgrade.Get(); }
    VehicleLoaderPowerUp* VehicleLoaderPower() const { return vehicleLoaderPower.Get(); }
    bool IsFirstUse() const { return isFirstUse; }

    float Speed() const override;
    void Move(engine::Vector2 input) override;
    void Stop() override;

    // Offers a piece to cab and trailer in turn.
    bool Collect(Resource* piece, bool isMagnet);
    // The top piece of one container to a sell point.
    bool Sell(engine::Transform* point, Resource::SellCallback callback, Resource::Callback onCompleted);
    // The top piece of one type to a receiver.
    bool Drop(engine::Transform* point, ResourceType type, Resource::Callback callback,
              Resource::Callback onCompleted);
    // An ad reward's pieces: magnet collects, their colliders on.
    void AddResources(const std::vector<Resource*>& pieces);
    // Refreshes the full banner and both tints.
    void CheckCapacity();
    void SetTrailer(VehicleTrailer* newTrailer);
    void RemoveTrailer();
    void TrailerRotation(engine::Vector3 euler, float duration);
    void AddBlade(engine::GameObject* model);
    void AddBattery(engine::GameObject* model);
    bool RemoveBlade(engine::Transform* harvesterTarget);
    bool RemoveBattery(engine::Transform* target, std::function<void()> OnComplete);
    // Quiets the loader when the player leaves it.
    void OnStop();
    // Back to the start at the change of day.
    void ResetVehicle();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool Lacks(ResourceType type) const;
    // One call of Collect, Sell or Drop: the flag picks which container is asked first.
    bool Alternate(bool& flag, const std::function<bool(VehicleCollector&)>& ask);
    void PlayLoot() const;
    void PlaySound(const char* name) const;
    void Grow(engine::GameObject* model);

    engine::SubscriptionId trailerSubscription_ = 0;
};

}  // namespace VehicleEngine

using VehicleEngine::VehicleLoader;
