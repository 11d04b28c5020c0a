#pragma once
// The loader's trailer: a second carried container that hitches to the loader's joint and
// follows it.
#include "game/world/vehicles/VehicleCollector.h"
#include "game/world/vehicles/VehicleTires.h"

namespace Customization {
class CustomizableController;
}

namespace VehicleEngine {

class VehicleTrailer : public VehicleCollector {
public:
    float rotationSpeed = 6;
    engine::Ref<VehicleTires> tires;
    engine::Ref<VehicleLoader> loader;      // while hitched
    engine::Ref<Customization::CustomizableController> customizableController;
    engine::Ref<engine::Transform> parent;  // where it hangs when unhitched
    bool connected = false;

    static void Describe(engine::TypeBuilder<VehicleTrailer>& t) {
        DescribeCollector(t);
        t.Field("rotationSpeed", &VehicleTrailer::rotationSpeed);
        RegisterCalls(t);
    }

    bool IsConnected() const { return connected; }
    // False when already hitched; the loader knows the trailer 0.2 s later.
    bool Connect(VehicleLoader* loader);
    // Unhitches and parks it; its whole load is consumed.
    void Disconnect();
    void SetCapacity(int newCapacity) { SetCounted(newCapacity); }
    // Spins its wheels.
    void Move(float speed);
    void SetOriginalTrailerVisibility(bool) {}
    void SetMagnetTrailerVisibility(bool) {}

    void LateUpdate() override;

protected:
    void Init() override;
};

}  // namespace VehicleEngine

using VehicleEngine::VehicleTrailer;
