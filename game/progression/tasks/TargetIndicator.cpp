/*
 * Chooses the next useful place for the loader and keeps an arrow turned towards it. CheckTarget
 * takes a snapshot of the world with ReadState, passes it to Decide, turns the result into a
 * transform and stores that as the target; LateUpdate then only follows the stored target. Cab
 * updates and dock upgrades trigger a new choice, and Start looks for the machines before it makes
 * the first one. LookTarget puts a given point in place of the choice until CheckTarget runs
 * again. The planter's arrow makes no decision and shares just the follow rule.
 */
#include "game/progression/tasks/TargetIndicator.h"

#include <cmath>

#include "game/mill/economy/SellPoint.h"
#include "game/mill/machines/MachineKinds.h"
#include "game/progression/tasks/TaskManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/VehicleCollector.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(TargetIndicator);
TY_REGISTER(PlanterTargetIndicator);

using Choice = TargetIndicator::Choice;
using Place = TargetIndicator::Place;

// Row order is the priority: logs go before debarked logs, and those before cants. Each needs its
// machine, otherwise the sell point takes the load. With a full cab, 3 logs, 2 debarked logs and
// no debarker, the first inner row answers SellPoint in colour 1, and the canting machine is not
// considered.
Choice TargetIndicator::Decide(const State& s) {
    if (s.cabFull) {
        if (s.logs > 0) return {s.debarker ? Place::Debarker : Place::SellPoint, kDeliverColour};
        if (s.debarkedLogs > 0) return {s.canting ? Place::Canting : Place::SellPoint, kDeliverColour};
        if (s.cants > 0 && s.resaw) return {Place::Resaw, kDeliverColour};
        return {Place::SellPoint, kDeliverColour};
    }
    if (!s.forestCompleted) return {Place::Dock, kFetchColour};
    if (s.allDailyTasksCompleted) return {};
    // Reached with a completed forest and a cab that is not full. A leftover load is sold; an
    // empty cab gets the default Choice, whose Place::None hides the arrow.
    if (s.forestCraftCompleted) {
        if (s.cabEmpty) return {};
        return {Place::SellPoint, kDeliverColour};
    }
    return {Place::LastArea, kFetchColour};
}

// Without a collector the cab fields keep their defaults, so the cab counts as empty and not full
// and the decision moves on to the forest rows.
TargetIndicator::State TargetIndicator::ReadState() const {
    State s;
    if (VehicleEngine::VehicleCollector* cab = collector.Get()) {
        s.cabFull = cab->IsFull();
        s.logs = cab->LogCount();
        s.debarkedLogs = cab->DebarkedLogCount();
        s.cants = cab->CantCount();
        s.cabEmpty = cab->ResourcesIsEmpty();
    }
    s.debarker = static_cast<bool>(debarkerController);
    s.canting = static_cast<bool>(cantingController);
    s.resaw = static_cast<bool>(resawController);
    // No forest today reads as a finished one with nothing left lying about.
    ForestManager* forests = ForestManager::Instance();
    if (TreeSystem::Forest* forest = forests ? forests->CurrentForest() : nullptr) {
        s.forestCompleted = forest->IsCompleted;
        s.forestCraftCompleted = forest->ForestCraftCompleted();
    }
    TaskSystem::TaskManager* tasks = TaskSystem::TaskManager::Instance();
    s.allDailyTasksCompleted = tasks && tasks->AllTaskCompleted();
    return s;
}

void TargetIndicator::Awake() {
    if (auto* sp = engine::Engine::Current().FindObjectOfType<SellPoint>())
        sellPoint = engine::Ref<SellPoint>(sp);
}

void TargetIndicator::Start() {
    engine::Engine& e = engine::Engine::Current();
    // Listens for an unlock only where the machine was not found at start; one already present
    // needs no later lookup.
    auto bind = [this](UnlockSystem::UnlockListener* listener) {
        if (listener)
            listener->OnUnlocked.Subscribe(this, [this](const std::string& id) { UnlockEvent(id); });
    };
    if (auto* m = e.FindObjectOfType<MachineSystem::DebarkerController>())
        debarkerController = engine::Ref(m);
    else
        bind(debarkerListener.Get());
    if (auto* m = e.FindObjectOfType<MachineSystem::CantingController>())
        cantingController = engine::Ref(m);
    else
        bind(cantingListener.Get());
    if (auto* m = e.FindObjectOfType<MachineSystem::ResawController>())
        resawController = engine::Ref(m);
    else
        bind(resawListener.Get());
    if (auto* dock = VehicleChangerPoint::Instance())
        dock->OnUpgraded.Subscribe(this, [this](bool) { CheckTarget(); });
    if (auto* cab = collector.Get()) cab->OnUpdated.Subscribe(this, [this] { CheckTarget(); });
    CheckTarget();
}

// Fills in the machine reference that Start could not find. The next CheckTarget is the first to
// use it; ids other than these three change nothing.
void TargetIndicator::UnlockEvent(const std::string& id) {
    engine::Engine& e = engine::Engine::Current();
    if (id == "DebarkerMachine")
        debarkerController = engine::Ref(e.FindObjectOfType<MachineSystem::DebarkerController>());
    else if (id == "CantingMachine")
        cantingController = engine::Ref(e.FindObjectOfType<MachineSystem::CantingController>());
    else if (id == "ResawMachine")
        resawController = engine::Ref(e.FindObjectOfType<MachineSystem::ResawController>());
}

engine::Transform* TargetIndicator::PlaceTransform(Place place) const {
    switch (place) {
        case Place::Debarker:
            return debarkerController ? debarkerController->TargetPoint() : nullptr;
        case Place::Canting:
            return cantingController ? cantingController->TargetPoint() : nullptr;
        case Place::Resaw:
            return resawController ? resawController->TargetPoint() : nullptr;
        case Place::SellPoint:
            return sellPoint ? sellPoint->transform() : nullptr;
        case Place::Dock: {
            VehicleChangerPoint* dock = VehicleChangerPoint::Instance();
            return dock ? dock->transform() : nullptr;
        }
        case Place::LastArea: {
            ForestManager* forests = ForestManager::Instance();
            TreeSystem::Forest* forest = forests ? forests->CurrentForest() : nullptr;
            return forest ? forest->LastAreaTransform() : nullptr;
        }
        case Place::None:
            break;
    }
    return nullptr;
}

void TargetIndicator::SetColour(int index) {
    engine::MeshRenderer* r = arrow.Get();
    // An index outside the list leaves the material as it is. Fetch colour 4 therefore needs at
    // least five entries in colors.
    if (!r || index < 0 || index >= static_cast<int>(colors.size())) return;
    r->SetMaterialColor(0, colors[static_cast<size_t>(index)]);
}

void TargetIndicator::CheckTarget() {
    const Choice choice = Decide(ReadState());
    engine::Transform* point = PlaceTransform(choice.place);
    if (!point) {
        // Clearing the target also stops the follow step, which could otherwise switch the handler
        // back on once the loader is far enough away.
        target.Reset();
        if (engine::Transform* h = arrowHandler.Get()) h->gameObject()->SetActive(false);
        return;
    }
    SetColour(choice.colour);
    target = engine::Ref<engine::Transform>(point);
    ShowArrow();
}

void TargetIndicator::LookTarget(engine::Transform* point) {
    SetColour(kLookColour);
    target = engine::Ref<engine::Transform>(point);
    ShowArrow();
}

// The next LateUpdate can hide the handler again when the target is nearer than targetDistance.
void TargetIndicator::ShowArrow() {
    if (engine::Transform* h = arrowHandler.Get()) h->gameObject()->SetActive(true);
    if (engine::MeshRenderer* r = arrow.Get()) r->gameObject()->SetActive(true);
}

void TargetIndicator::TutorialCompleted() {
    target.Reset();
    CheckTarget();
}

void TargetIndicator::LateUpdate() {
    FollowTarget(transform(), arrowHandler.Get(), target.Get(), targetDistance);
}

void PlanterTargetIndicator::LateUpdate() {
    FollowTarget(transform(), arrowHandler.Get(), target.Get(), targetDistance);
}

void PlanterTargetIndicator::LookTarget(engine::Transform* point) {
    target = engine::Ref<engine::Transform>(point);
    ShowArrow();
}

void PlanterTargetIndicator::ShowArrow() {
    if (engine::Transform* h = arrowHandler.Get()) h->gameObject()->SetActive(true);
    if (engine::MeshRenderer* r = arrow.Get()) r->gameObject()->SetActive(true);
}

void FollowTarget(engine::Transform* self, engine::Transform* handler, engine::Transform* target,
                  float targetDistance) {
    if (!self || !target) return;
    engine::Vector3 from = self->position(), to = target->position();
    const float distance = glm::length(to - from);
    if (handler) {
        // The distance includes height, since to.y is levelled only afterwards. With
        // targetDistance 6, a target 6 away shows the handler and one 5.9 away hides it.
        const bool show = TargetIndicator::ShowsAt(distance, targetDistance);
        if (handler->gameObject()->activeSelf() != show) handler->gameObject()->SetActive(show);
    }
    to.y = from.y;
    // A target straight above or below leaves no horizontal direction to look in, so the old
    // facing stays.
    if (glm::length(to - from) > 1e-4f) self->LookAt(to);
}
