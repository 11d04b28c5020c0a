#pragma once
// A forklift's battery: it drains one step per second of driving, an empty one stops the
// forklift where it is and puts it to sleep, and a battery the loader brings recharges it.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "game/world/vehicles/ForkliftEnergy_Data.h"
#include "game/world/vehicles/VehicleForklift.h"

namespace VehicleEngine {

// Bar colour by fill fraction: keys ascending by time, linear between them.
struct ColorGradient {
    struct Key {
        float time = 0;
        engine::Color color = engine::Color::White();
        static void Describe(engine::TypeBuilder<Key>& t) { t.Field("time", &Key::time).Field("color", &Key::color); }
    };
    std::vector<Key> keys;
    static void Describe(engine::TypeBuilder<ColorGradient>& t) { t.Field("keys", &ColorGradient::keys); }
    engine::Color Evaluate(float time) const;
};

class ForkliftEnegyController : public engine::Component {
public:
    static constexpr float kStepTime = 1.0f;

    engine::Ref<engine::Image> _fillImage;
    ColorGradient _barGradient;
    engine::Ref<engine::ParticleSystem> _sleepFX, _rechargedFX;
    engine::Ref<engine::Transform> _energyBoxTargetTransform;
    std::shared_ptr<ForkliftEnergy_Data> _data;
    engine::Ref<VehicleForklift> _forklift;
    float _timer = 0;

    static void Describe(engine::TypeBuilder<ForkliftEnegyController>& t) {
        t.Field("_fillImage", &ForkliftEnegyController::_fillImage)
            .Field("_barGradient", &ForkliftEnegyController::_barGradient)
            .Field("_sleepFX", &ForkliftEnegyController::_sleepFX)
            .Field("_rechargedFX", &ForkliftEnegyController::_rechargedFX)
            .Field("_energyBoxTargetTransform", &ForkliftEnegyController::_energyBoxTargetTransform);
        t.Method("PreventConsumption", static_cast<void (ForkliftEnegyController::*)()>(
                                           &ForkliftEnegyController::PreventConsumption))
            .Method("AllowConsumption", &ForkliftEnegyController::AllowConsumption);
    }

    float CurrentEnergy() const { return _currentEnergy; }
    void SetCurrentEnergy(float value);
    bool AllowEnergyConsumption() const { return allow_; }
    void SetAllowEnergyConsumption(bool value) { allow_ = value; }
    engine::Transform* FocusTransform() const;
    // The battery's size: the forklift's energy value for its bought level.
    float BatterySize() const;
    bool Recharging() const { return recharging_; }

    void ConsumeEnergy();
    engine::Routine RechargeEnergy();
    void PreventConsumption();
    void PreventConsumption(float timer);
    void AllowConsumption() { allow_ = true; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    float _currentEnergy = 0;
    bool allow_ = true;
    bool recharging_ = false;
    bool started_ = false;
};

}  // namespace VehicleEngine
