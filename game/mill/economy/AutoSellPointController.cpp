/*
 * Places the delivery truck at its spot, drives it along the route and lets it sell its load on
 * arrival. The truck's OnTruckEmptied event leads back to SpawnTruck, which closes the cycle.
 * allowItemTransfer is true only between a finished spawn and the next send.
 */
#include "game/mill/economy/AutoSellPointController.h"

#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/progression/days/DayManager.h"
#include "game/world/vehicles/VehicleForklift.h"

TY_REGISTER(AutoSellPointController);

using engine::Tween;

void AutoSellPointController::Awake() {
    if (engine::Engine* e = engine::Engine::TryCurrent())
        _truck = e->FindObjectOfType<VehicleEngine::VehicleTruck>(true);
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<AutoSellPoint_Data>(id);
    // Without a stored record a fresh one is made, so the code after this has a record to work
    // with.
    if (!_data) _data = std::make_shared<AutoSellPoint_Data>(id);
    if (VehicleEngine::VehicleTruck* truck = _truck.Get())
        truck->OnTruckEmptied.Subscribe(this, &AutoSellPointController::SpawnTruck);
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, [this] {
            if (_data) _data->SetAutoSellEnabled(false);
        });
}

void AutoSellPointController::Start() { SpawnTruck(); }

// Hides the truck, flattens its height to 0, moves it while it is flat and then lets it spring
// back to full size. Transfer is allowed only once it stands in place.
void AutoSellPointController::SpawnTruck() {
    VehicleEngine::VehicleTruck* truck = _truck.Get();
    if (!truck) return;
    engine::GameObject* go = truck->gameObject();
    go->SetActive(false);
    Tween::Kill(go);
    engine::Ref<AutoSellPointController> self(this);
    engine::Ref<engine::GameObject> ref(go);
    Tween::Scale(go->transform(), engine::Vector3(1, 0, 1), 0.2f).OnComplete([self, ref] {
        AutoSellPointController* s = self.Get();
        engine::GameObject* g = ref.Get();
        if (!s || !g) return;
        if (engine::Transform* at = s->_truckSpawnPoint.Get()) {
            g->transform()->SetPosition(at->position());
            g->transform()->SetRotation(at->rotation());
        }
        g->SetActive(true);
        Tween::Scale(g->transform(), engine::Vector3(1, 1, 1), 0.2f).SetEase(engine::Ease::OutBack);
        s->allowItemTransfer = true;
    });
}

void AutoSellPointController::SendTruck() {
    VehicleEngine::VehicleTruck* truck = _truck.Get();
    // The delivering flag makes a second call during a drive do nothing.
    if (!truck || truck->delivering) return;
    allowItemTransfer = false;
    engine::Transform* t = truck->transform();
    Tween::Kill(t);
    truck->delivering = true;
    std::vector<engine::Transform*> route;
    for (const auto& r : _path) route.push_back(r.Get());
    std::vector<engine::Vector3> points = VehicleEngine::RouteDrive::Points(route);
    if (points.empty()) engine::Log::Warning("AutoSellPointController '{}': the truck's route needs two points", id);
    engine::Ref<VehicleEngine::VehicleTruck> ref(truck);
    // Holds the truck by Ref because the drive takes kDriveTime seconds and the truck may be gone
    // by its end. delivering is cleared before the sale, so the truck counts as arrived while
    // AutoSell runs.
    auto arrived = [ref] {
        VehicleEngine::VehicleTruck* v = ref.Get();
        if (!v) return;
        v->delivering = false;
        v->TurnWheels();
        v->AutoSell();
    };
    // Without a usable route the truck arrives at once, so its load is still sold and delivering
    // does not stay set.
    if (points.empty()) {
        arrived();
        return;
    }
    Tween::Path(t, std::move(points), kDriveTime, VehicleEngine::RouteDrive::Options())
        .SetEase(engine::Ease::Linear)
        .SetTarget(t)
        .OnUpdate([ref] {
            if (VehicleEngine::VehicleTruck* v = ref.Get()) v->TurnWheels(v->transform()->rotation());
        })
        .OnComplete(arrived);
}
