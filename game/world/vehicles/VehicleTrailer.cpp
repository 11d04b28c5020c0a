/*
 * Hitches the trailer to a loader, makes it follow the joint and parks it again. Connect shrinks
 * it towards the joint and reports it to the loader when that tween completes; from then on it is
 * a scene root that LateUpdate places in world space. Disconnect undoes this and empties the load.
 * The connected flag is shared by all three and tells a late tween callback whether the hitch
 * still holds.
 */
#include "game/world/vehicles/VehicleTrailer.h"

#include "engine/tween/Tween.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/customization/CustomizablePart.h"

TY_REGISTER(VehicleEngine::VehicleTrailer);

namespace VehicleEngine {

using engine::Tween;

void VehicleTrailer::Init() {
    VehicleCollector::Init();
    // Remembered now because Connect detaches the trailer and Disconnect needs somewhere to hang
    // it back.
    parent = transform()->parent();
    tires = GetComponentInChildren<VehicleTires>(true);
    customizableController = GetComponentInChildren<Customization::CustomizableController>(true);
    isTrailer = true;
}

bool VehicleTrailer::Connect(VehicleLoader* newLoader) {
    if (connected || !newLoader) return false;
    engine::Transform* joint = newLoader->Joint();
    if (!joint) {
        engine::Log::Warning("VehicleTrailer: loader '{}' has no hitch", newLoader->gameObject()->name());
        return false;
    }
    // Set before the tweens start, so a second Connect during the 0.2 s approach is refused.
    connected = true;
    loader = newLoader;
    engine::Transform* t = transform();
    Tween::Kill(t);
    Tween::Scale(t, 0.0f, 0.2f);
    Tween::Rotate(t, joint->rotation(), 0.2f);
    Tween::Move(t, joint->position(), 0.2f).OnComplete([this] {
        VehicleLoader* hitched = loader.Get();
        if (!connected || !hitched) return;  // unhitched (or the loader went) meanwhile
        hitched->SetTrailer(this);
        transform()->SetParent(nullptr, true);
        // Once grown back, the trailer wears the skin parts chosen meanwhile.
        Tween::Scale(transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack).OnComplete([this] {
            if (auto* skins = customizableController.Get()) skins->CheckParts();
        });
    });
    return true;
}

void VehicleTrailer::Disconnect() {
    // Cleared first, so an approach still under way finds the hitch gone and does not report to
    // the loader.
    connected = false;
    // Has to come before the reference is reset, which is the only link back to the loader.
    if (VehicleLoader* hitched = loader.Get()) hitched->RemoveTrailer();
    loader.Reset();
    engine::Transform* t = transform();
    Tween::Kill(t);
    // The move to the parking place waits until the trailer has shrunk to nothing, so the jump is
    // not seen.
    Tween::Scale(t, 0.0f, 0.2f).OnComplete([this] {
        engine::Transform* self = transform();
        self->SetParent(parent.Get(), false);
        // This pose is relative to the remembered parent, not to the world.
        self->SetLocalPosition(engine::Vector3(-2.5f, 0.7f, 0));
        self->SetLocalEulerAngles(engine::Vector3(0, -90, 0));
        Tween::Scale(self, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
    });
    // Copy first: clearing a piece returns it to the pool.
    auto carried = resources;
    for (auto& ref : carried)
        if (Resource* piece = ref.Get()) piece->Clear();
    ForgetAll();
    isFull = false;
    CheckCapacity();
    // Raised last, so listeners find the load already forgotten and isFull cleared.
    OnUpdated.Raise();
}

void VehicleTrailer::Move(float speed) {
    if (VehicleTires* t = tires.Get()) t->Move(speed);
}

void VehicleTrailer::LateUpdate() {
    if (!connected) return;
    VehicleLoader* hitched = loader.Get();
    engine::Transform* joint = hitched ? hitched->Joint() : nullptr;
    if (!joint) return;
    engine::Transform* t = transform();
    t->SetPosition(joint->position());
    const VehicleTires* wheels = tires.Get();
    // The position sticks to the joint each frame, but the heading follows only while the last
    // speed given to Move is above 0. A trailer that stands or reverses keeps its heading.
    if (wheels && wheels->Speed() > 0) {
        // At rotationSpeed 6 and a 0.02 s frame the trailer closes 0.12 of the remaining angle;
        // the clamp prevents overshoot on a long frame.
        const float factor = engine::math::Clamp01(engine::Time::deltaTime() * rotationSpeed);
        t->SetRotation(glm::slerp(t->rotation(), joint->rotation(), factor));
    }
}

}  // namespace VehicleEngine
