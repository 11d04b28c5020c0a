#pragma once
// One wood piece of the world: a pooled object of one type and tier that moves between felled
// trees, vehicle stacks, machines, sell points and orders only through the moves below.
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/world/items/ResourceStats.h"
#include "game/world/items/StackController.h"
#include "game/world/vehicles/VehicleType.h"

namespace TaskSystem {
struct LevelTaskStatEvent;
}

class Resource : public engine::Component {
public:
    using Callback = std::function<void(Resource*)>;
    using SellCallback = std::function<void(Resource*, int)>;

    // Consumed: used, sold, stacked as done or cleared.
    engine::Event<Resource*> OnCompleted;
    // A vehicle or the parking spot took it; its former holder lets it go.
    engine::Event<Resource*, VehicleType> OnCollected;
    engine::Event<Resource*> OnAddedToOrder;

    bool released = false;
    engine::Vector3 scale{1, 1, 1};
    ResourceType type = ResourceType::LOG;
    ResourceTier tier = ResourceTier::COMMON;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    // The output-pile slot it sits in (set by producing machines).
    std::weak_ptr<StackController::SpawnPoint> spawnPoint;
    bool collected = false;
    bool dropped = false;
    bool completed = false;
    ResourceStats stat;
    engine::Ref<engine::Collider> _collider;
    bool _IAPBought = false;

    static void Describe(engine::TypeBuilder<Resource>& t) {
        t.Field("released", &Resource::released)
            .Field("scale", &Resource::scale)
            .Field("resourceType", &Resource::type)  // "type" names the component in content files
            .Field("tier", &Resource::tier);
    }

    bool IsReleased() const { return released; }
    bool IsCollected() const { return collected; }
    bool IsCompleted() const { return completed; }
    ResourceType Type() const { return type; }
    ResourceTier Tier() const { return tier; }
    const engine::Vector3& Scale() const { return scale; }
    bool IAPBought() const { return _IAPBought; }
    int MoneyAmount() const { return stat.MoneyAmount; }
    const std::string& Render() const { return stat.Render; }
    // Slot units it takes: a plank shares a slot with another.
    int Size() const { return type == ResourceType::PLANK ? 1 : 2; }

    void Release() { released = true; }
    void SetSpawnPoint(const StackController::Point& point) { spawnPoint = point; }
    void SetDropped() { dropped = true; }
    void SetCollected(bool value) { collected = value; }
    void SetIAPBought(bool value) { _IAPBought = value; }
    // Clears collected, dropped and completed; a piece released once stays released.
    void OnReset();
    void ToggleCollider(bool isEnabled);
    void RemoveInventory();

    // Onto a vehicle's stack (marks it collected). False, with nothing changed, unless it is
    // released, not collected and not dropped.
    bool Collect(const engine::Vector3& point, const engine::Vector3& rotation, engine::Transform* parent,
                 VehicleType vehicleType, bool isJump);
    // Onto the parking spot (does not mark it collected); same refusal.
    bool Collect(const engine::Vector3& point, engine::Transform* parent, bool isJump, float time);
    void Stack(const StackController::Point& point, engine::Transform* parent, bool taskCompleted);
    // Into a machine or receiver; only a collected piece goes.
    void Use(engine::Transform* point, Callback callback, Callback onCompleted);
    void Sell(engine::Transform* point, SellCallback callback, bool taskCompleted, Callback onCompleted,
              std::optional<engine::Vector3> angles = std::nullopt);
    bool AddToOrder();
    // At rest where its holder can let it go (machine output, warehouse, pile, parking spot,
    // ground): not on a vehicle, not consumed, not moving.
    bool CanJoinOrder() const;
    // Consumed and back to the pool at once.
    void Clear();
    // Back to the pool, or destroyed when it was placed in the scene instead.
    void ReturnToPool();
    // Placed directly (rebuilt piles, reward pieces).
    void Init(const engine::Vector3& point, engine::Transform* parent, bool isReleased, bool isCollected);

    void ShowGlow();
    void HideGlow();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void FreeSpawnPoint();
    // The level-task hint: glows on the task that asks for this type.
    void ApplyGlow();
    // The parking spot's magnet: a loose log slides onto the spot.
    void HandleGather();
    void HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task);
    void RegisterInventory();
    engine::Vector3 UprightEuler() const;

    bool registerPending_ = false;
};
