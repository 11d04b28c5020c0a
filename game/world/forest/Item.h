#pragma once
// A pickup popped out of a felled tree: a gear or a power-up. It lands, waits to be taken,
// flies to whoever took it and applies itself on arrival.
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

namespace VehicleEngine {
class VehiclePawn;
class VehiclePowerUp;
class VehicleLoaderPowerUp;
}
class HarvesterCollector;

enum class ItemType : int { GEAR = 0, NOCOOLDOWN = 1, MEGABLADE = 2, MAGNET = 3, BOOMERANG = 4 };
TY_ENUM(ItemType, {ItemType::GEAR, "GEAR"}, {ItemType::NOCOOLDOWN, "NOCOOLDOWN"},
        {ItemType::MEGABLADE, "MEGABLADE"}, {ItemType::MAGNET, "MAGNET"}, {ItemType::BOOMERANG, "BOOMERANG"});

class Item : public engine::Component {
public:
    engine::Event<> OnCollected;

    ItemType type = ItemType::GEAR;
    engine::Ref<engine::Transform> visual;
    engine::Ref<engine::ParticleSystem> effect;
    engine::Ref<engine::Transform> point;
    engine::Ref<VehicleEngine::VehiclePowerUp> vehicleHarvester;     // took it, for the harvester
    engine::Ref<VehicleEngine::VehicleLoaderPowerUp> vehicleLoader;  // took it, for the loader
    engine::Ref<HarvesterCollector> harvesterCollector;              // found at start
    bool isArrived = false;  // taken and on its way
    bool collectable = false;
    bool isAutomation = false;

    static void Describe(engine::TypeBuilder<Item>& t) {
        t.Field("itemType", &Item::type)  // "type" names the component in content files
            .Field("visual", &Item::visual).Field("effect", &Item::effect);
        t.Method("DestroyEvent", &Item::DestroyEvent);
    }

    ItemType Type() const { return type; }
    bool IsPowerUp() const { return type != ItemType::GEAR; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Activate(bool automation);
    // Taken for one of the two vehicles (the other is none; a gear has neither). False when
    // already taken or not landed yet.
    bool Collect(engine::Transform* target, VehicleEngine::VehiclePowerUp* harvester,
                 VehicleEngine::VehicleLoaderPowerUp* loader);
    void Destroy(float value);
    void DestroyEvent();
    void Arrived();

private:
    void Land();
    void VehicleChanged(VehicleEngine::VehiclePawn* pawn, float delay);
    void Unhook();
    void ResetMotion();
    engine::Vector3 GearTarget() const;
    bool hooked_ = false;
};
