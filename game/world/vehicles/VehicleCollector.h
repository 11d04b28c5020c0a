#pragma once
// A carried wood container: the loader's cab, and (derived) its trailer. It owns a stack grid
// and the ordered list of the pieces on it, books them by type, keeps a counted capacity and a
// full flag, tints its models red while full and hands pieces out last in, first out.
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "game/ads/AdManager.h"
#include "game/world/items/Resource.h"
#include "game/world/items/StackController.h"
#include "game/world/vehicles/VehicleUpgrade.h"

namespace VehicleEngine {

class VehicleLoader;

class VehicleCollector : public engine::Component {
public:
    // Every player owns the extra capacity: counted places added on top of base and upgrades.
    static constexpr int kPermanentExtraCapacity = 500;

    engine::Event<bool> OnExtension;
    // After every change of load, capacity or full state.
    engine::Event<> OnUpdated;

    engine::Ref<engine::Transform> stackPoint;
    std::vector<engine::Ref<engine::MeshRenderer>> meshes;  // second material tints red while full
    engine::Ref<StackController> stackController;
    bool isFull = false;
    std::vector<engine::Ref<Resource>> resources;  // stacking order
    std::vector<engine::Ref<Resource>> logs, debarkedLogs, cants, planks;
    engine::Ref<VehicleLoader> vehicleLoader;
    bool _isExtraAdMagnet = false;
    int currentCapacity = 0;
    bool isMagnetPower = false;  // scene value: unlimited, logs only
    bool isRewarded = false;
    bool isTrailer = false;
    int rewardCapacity = 0;
    int ToolboxBonus() const { return toolboxBonus_; }

    static void Describe(engine::TypeBuilder<VehicleCollector>& t) {
        DescribeCollector(t);
        RegisterCalls(t);
    }

    bool IsMagnetPower() const { return isMagnetPower; }
    bool IsFull() const { return isFull; }
    bool ResourcesIsEmpty() const { return resources.empty(); }
    bool LogsIsEmpty() const { return logs.empty(); }
    bool DebarkedLogsIsEmpty() const { return debarkedLogs.empty(); }
    bool CantsIsEmpty() const { return cants.empty(); }
    bool PlanksIsEmpty() const { return planks.empty(); }
    int LogCount() const { return static_cast<int>(logs.size()); }
    int DebarkedLogCount() const { return static_cast<int>(debarkedLogs.size()); }
    int CantCount() const { return static_cast<int>(cants.size()); }
    int PlankCount() const { return static_cast<int>(planks.size()); }
    bool IsEmpty(ResourceType type) const;
    // The grid's counted capacity.
    int Capacity() const;
    // The configuration's switch, magnet power or a magnet collect in progress: every slot counts.
    bool Unlimited() const;

    // Offers a piece. False, with nothing changed, when full (unless a magnet collect), when
    // the piece is not released or not a log under magnet power, and when no slot fits it:
    // the piece then goes to the other container or stays where it is.
    bool Collect(Resource* piece, bool isMagnet);
    // The last carried piece, to a sell point. False when nothing is carried.
    bool Sell(engine::Transform* point, engine::Vector3 angles, Resource::SellCallback callback,
              Resource::Callback onCompleted);
    // The last carried piece of that type, to a machine, builder or order.
    bool Drop(engine::Transform* point, ResourceType type, Resource::Callback callback,
              Resource::Callback onCompleted);
    // Refreshes the red tint.
    void CheckCapacity();

    void OnVehicleCapacityReward(AdType type, const Monetization::AdValues& values);
    void OnVehicleCapacityRewardReset(AdType type, const Monetization::AdValues& values);
    void CancelExtraAdMagnet() { _isExtraAdMagnet = false; }
    // Closes the gaps a removal from the middle left.
    void ReplaceResources();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    template <typename T>
    static void DescribeCollector(engine::TypeBuilder<T>& t) {
        t.Field("stackPoint", &VehicleCollector::stackPoint)
            .Field("meshes", &VehicleCollector::meshes)
            .Field("isMagnetPower", &VehicleCollector::isMagnetPower);
    }
    template <typename T>
    static void RegisterCalls(engine::TypeBuilder<T>& t) {
        t.Method("CancelExtraAdMagnet", &VehicleCollector::CancelExtraAdMagnet)
            .Method("ReplaceResources", &VehicleCollector::ReplaceResources);
    }
    // The creation step; the trailer extends it.
    virtual void Init();
    // Counted capacity of container and grid.
    void SetCounted(int capacity);
    // Empties every list and the grid (pieces are not moved).
    void ForgetAll();

private:
    int toolboxBonus_ = 0;  // the toolbox places held now
    bool AddResource(Resource* piece);
    int BaseCapacity() const;
    void HandleUpgraded(VehicleUpgrade::UpgradeEvent* line);
    void HandleAddedToOrder(Resource* piece);
    std::vector<engine::Ref<Resource>>* ListOf(ResourceType type);
    bool Carries(const Resource* piece) const;
    void Unlist(Resource* piece);
    void FreeLastPoint(int size);
    void MeshSetFull();
    void Prune();
    void PlaySound(const char* name) const;

    std::vector<std::pair<engine::Ref<Resource>, engine::SubscriptionId>> orderSubscriptions_;
};

}  // namespace VehicleEngine

using VehicleEngine::VehicleCollector;
