#pragma once
// A saw blade on one of the harvester's heads: turns trigger contact with trunks into cutting,
// passes the heating on to the harvester, spins its disc and shows heat and breakage. The
// boomerang blade throws its disc out and back; the slicer knocks branches off.
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/world/items/TriggerBox.h"
#include "game/world/vehicles/PowerEvent.h"

namespace TreeSystem {
class TreeController;
}

namespace VehicleEngine {
class VehicleHarvester;

class VehicleBlade : public engine::Component {
public:
    engine::Event<float> OnUsed;          // heating passed on to the harvester
    engine::Event<bool, bool> OnCutting;  // enter, treeCompleted

    engine::Ref<engine::Transform> saw;
    engine::Ref<engine::Renderer> sawGlowMesh;
    engine::Ref<engine::Renderer> brokenGlowMesh;
    std::string render;  // sprite of the new-blade card
    engine::Ref<engine::ParticleSystem> smokeEffect;
    engine::Ref<engine::Transform> soket;
    engine::Ref<TriggerBox> triggerBox;
    engine::Ref<engine::GameObject> sawVisual;
    std::vector<engine::Ref<engine::Collider>> contactedTreeColliders;
    engine::Ref<VehicleHarvester> harvester;
    bool running = false;

    template <typename T>
    static void DescribeBlade(engine::TypeBuilder<T>& t) {
        t.Field("saw", &VehicleBlade::saw)
            .Field("sawGlowMesh", &VehicleBlade::sawGlowMesh)
            .Field("brokenGlowMesh", &VehicleBlade::brokenGlowMesh)
            .Field("render", &VehicleBlade::render)
            .Field("smokeEffect", &VehicleBlade::smokeEffect)
            .Field("soket", &VehicleBlade::soket)
            .Field("triggerBox", &VehicleBlade::triggerBox)
            .Field("sawVisual", &VehicleBlade::sawVisual);
    }
    static void Describe(engine::TypeBuilder<VehicleBlade>& t) { DescribeBlade(t); }

    const std::string& Render() const { return render; }
    engine::Transform* Soket() const { return soket.Get(); }
    VehicleHarvester* Harvester() const;

    void SetHarvester(VehicleHarvester* h);
    void Enable();
    void Disable();
    void Run();
    virtual void Stop();
    void SetSawSpeed(float speed);
    void SetGlow(float value, float maxValue);
    void ClearGlow();
    virtual void Used(float amount);
    void RepairEvent(bool broken);
    virtual void Destroyed();
    void TriggerEvent(bool enter, engine::Collider* other);

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

protected:
    // Broken blade and no power running.
    bool BrokenLook() const;
    void ShowModels(bool broken);
    void SetGlowColor(float alpha);
    void StartSpin(const std::string& prefix, float halfTurn);
    void KillSpin();
    void SetSmoke(bool on);
    // The trunk this blade is in, while the tree has taken the contact.
    TreeSystem::TreeController* WorkedTree(engine::Collider* c) const;
    // A trunk contact: the tree's cut starts with `cutTime` on enter and pauses on exit. In
    // automation a leave from a felled trunk also ends the cut step.
    void ContactTree(bool enter, engine::Collider* other, float cutTime, bool automation);

    engine::SubscriptionId triggerSub_ = 0;
    engine::Ref<VehicleHarvester> repairFrom_;
    engine::SubscriptionId repairSub_ = 0;
    long lastUsedFrame_ = -1;
};

class VehicleBladeBoomerang : public VehicleBlade {
public:
    engine::Ref<engine::Transform> sawParent;  // not used
    engine::Vector3 originalSawPosLocal{0, 0, 0};
    bool reached = true;

    static void Describe(engine::TypeBuilder<VehicleBladeBoomerang>& t) {
        DescribeBlade(t);
        t.Field("sawParent", &VehicleBladeBoomerang::sawParent)
            .Field("originalSawPosLocal", &VehicleBladeBoomerang::originalSawPosLocal);
    }

    void Stop() override { VehicleBlade::Stop(); }
    void Start() override;
    void Update() override;
    void PowerUpEvent(PowerEvent& event, bool isExtended, bool isPermanent);

private:
    void ResetThrow(bool ready);
};

// Knocks off the branches it touches.
class VehicleSlicer : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VehicleSlicer>&) {}
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace VehicleEngine
