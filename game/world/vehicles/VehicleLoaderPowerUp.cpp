#include "game/world/vehicles/VehicleLoaderPowerUp.h"

#include "engine/tween/Tween.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(VehicleEngine::VehicleLoaderPowerUp);
TY_REGISTER(VehicleEngine::VehicleLoaderPowerUpMaxCapacityModelController);

namespace VehicleEngine {

using engine::Tween;

void VehicleLoaderPowerUpMaxCapacityModelController::Show() {
    gameObject()->SetActive(true);
    transform()->SetLocalScale(engine::Vector3(0));
    Tween::Kill(transform());
    Tween::Scale(transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
}

void VehicleLoaderPowerUpMaxCapacityModelController::Hide() {
    Tween::Kill(transform());
    engine::Ref<engine::GameObject> self(gameObject());
    Tween::Scale(transform(), 0.0f, 0.2f).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

void VehicleLoaderPowerUp::Awake() { vehicleLoader = GetComponent<VehicleLoader>(); }

void VehicleLoaderPowerUp::Start() {
    // Both boosts are owned by every player.
    _isPermanentRocket = true;
    if (engine::GameObject* wings = rocketWings.Get()) wings->SetActive(true);
    isMaxCapacity = true;
    ShowMaxCapacityModel();
}

void VehicleLoaderPowerUp::ShowMaxCapacityModel() {
    for (auto& part : maxCapObjs)
        if (auto* p = part.Get()) p->Show();
}

void VehicleLoaderPowerUp::HideMaxCapacityModel() {
    for (auto& part : maxCapObjs)
        if (auto* p = part.Get()) p->Hide();
}

}  // namespace VehicleEngine
