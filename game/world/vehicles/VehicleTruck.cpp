/*
 * Loads pieces into a log stack or a plank stack and sells them one at a time. AddResource puts a
 * piece in the stack for its type, records it in resources and raises OnTruckFull when either
 * stack reports full. ClearStack is a coroutine that empties resources from the end, frees the
 * stack space and sends each piece to the sell point found in Awake. The list may change between
 * its waits, so it checks its index again on every step.
 */
#include "game/world/vehicles/VehicleTruck.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/mill/economy/SellPoint.h"

TY_REGISTER(VehicleEngine::VehicleTruck);

using engine::Tween;
using engine::Vector3;

namespace VehicleEngine {

void VehicleTruck::Awake() {
    tires = GetComponentInChildren<VehicleTires>(true);
    resources.clear();
    if (auto* e = engine::Engine::TryCurrent()) sellPoint = e->FindObjectOfType<SellPoint>(true);
}

void VehicleTruck::Update() {
    if (delivering)
        if (VehicleTires* t = tires.Get()) t->Move(-_speed);
}

bool VehicleTruck::Unlimited() const {
    // Without a data manager or configuration the capacity counts as limited.
    DataManager* dm = DataManager::Instance();
    return dm && dm->Config() && dm->Config()->TruckCapacityUnlimited;
}

StackController* VehicleTruck::StackFor(const Resource* piece) const {
    return piece->Type() == ResourceType::PLANK ? timberStack.Get() : _stackController.Get();
}

void VehicleTruck::AddResource(Resource* resource) {
    if (!resource) return;
    const bool unlimited = Unlimited();
    // A piece already aboard is not stacked twice, yet the full check below still runs for it.
    const bool aboard = std::any_of(resources.begin(), resources.end(),
                                    [resource](const engine::Ref<Resource>& r) { return r.Get() == resource; });
    if (!aboard) {
        StackController* stack = StackFor(resource);
        StackController::Point slot = stack ? stack->GetPoint(resource->Size(), unlimited) : nullptr;
        // With no stack or no free point the piece is left untouched and OnTruckFull is not
        // raised.
        if (!slot) return;
        engine::Transform* parent = resource->Type() == ResourceType::PLANK ? _timberPoint.Get() : _stackPoint.Get();
        resource->Stack(slot, parent ? parent : stack->transform(), false);
        resources.emplace_back(resource);
    }
    StackController* logs = _stackController.Get();
    StackController* planks = timberStack.Get();
    // One full stack is enough: planks at capacity raise the event even while logs still fit. It
    // is raised again on each later call that finds a stack full.
    if ((logs && logs->CheckCapacity(unlimited)) || (planks && planks->CheckCapacity(unlimited))) OnTruckFull.Raise();
}

engine::Routine VehicleTruck::ClearStack(Resource::SellCallback callback, std::function<void()> completed) {
    for (int i = static_cast<int>(resources.size()) - 1; i >= 0; --i) {
        // The load can shrink during the wait below, which would leave the index past the end.
        if (i >= static_cast<int>(resources.size())) continue;
        Resource* piece = resources[static_cast<size_t>(i)].Get();
        // Taken off the list before the sale, so a piece on its way to the sell point no longer
        // counts as loaded.
        resources.erase(resources.begin() + i);
        if (!piece) continue;
        if (StackController* stack = StackFor(piece))
            if (StackController::Point p = stack->FindPoint(true)) p->Remove(piece->Size());
        SellPoint* sell = sellPoint.Get();
        engine::Transform* to = sell ? sell->DropPoint() : nullptr;
        if (!to) {
            engine::Log::Warning("VehicleTruck: no sell point in the scene; a piece stays aboard the truck");
            // Goes back to its old index; the loop then moves on to the piece below and does not
            // try this one again.
            resources.insert(resources.begin() + i, engine::Ref<Resource>(piece));
            continue;
        }
        std::optional<Vector3> angles;
        if (piece->Type() == ResourceType::PLANK) angles = Vector3(0, -90, 0);
        piece->Sell(to, callback, true, nullptr, angles);
        // Twenty pieces take 1 s to send, and the closing delay adds 0.5 s.
        co_await engine::WaitForSeconds(kSellInterval);
    }
    // An empty load also gets here, so the event and the callback still come after 0.5 s.
    co_await engine::WaitForSeconds(kEmptiedDelay);
    OnTruckEmptied.Raise();
    if (completed) completed();
}

void VehicleTruck::TurnWheels() {
    for (auto& w : _frontWheels)
        if (engine::Transform* t = w.Get()) {
            // Stops an earlier turn of the same wheel, so two tweens do not pull it different
            // ways.
            Tween::Kill(t);
            Tween::LocalRotate(t, Vector3(0, 180, 0), 0.1f);
        }
}

void VehicleTruck::TurnWheels(const engine::Quaternion& targetRotation) {
    // Meant to be called every frame: 0.02 s closes 0.04 of the remaining angle. This overload
    // works in world rotation, the other in local angles.
    const float factor = engine::math::Clamp01(2.0f * engine::Time::deltaTime());
    for (auto& w : _frontWheels)
        if (engine::Transform* t = w.Get()) t->SetRotation(glm::slerp(t->rotation(), targetRotation, factor));
}

}  // namespace VehicleEngine
