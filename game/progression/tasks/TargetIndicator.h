#pragma once
// The arrow above the loader that turns towards the next useful place: a machine for what the
// full cab carries, the sell point, the harvester dock or the forest; and the planter's simpler
// arrow that only follows a given point.
#include <vector>

#include "engine/render/Renderer.h"
#include "game/progression/maps/UnlockListener.h"
#include "game/world/vehicles/VehicleLoader.h"

namespace MachineSystem {
class DebarkerController;
class CantingController;
class ResawController;
}  // namespace MachineSystem
class SellPoint;

class TargetIndicator : public engine::Component {
public:
    // What the decision reads of the world.
    struct State {
        bool cabFull = false;
        int logs = 0, debarkedLogs = 0, cants = 0;
        bool cabEmpty = true;
        bool debarker = false, canting = false, resaw = false;
        bool forestCompleted = true;
        bool forestCraftCompleted = true;
        bool allDailyTasksCompleted = false;
    };
    enum class Place { None, Debarker, Canting, Resaw, SellPoint, Dock, LastArea };
    struct Choice {
        Place place = Place::None;
        int colour = -1;  // index into colors; -1: arrow hidden
        bool operator==(const Choice&) const = default;
    };
    // Colour of a delivery (full cab) and of a fetch (dock, forest).
    static constexpr int kDeliverColour = 1;
    static constexpr int kFetchColour = 4;
    static constexpr int kLookColour = 0;

    float targetDistance = 6;
    engine::Ref<VehicleEngine::VehicleLoader> loader;
    engine::Ref<VehicleEngine::VehicleCollector> collector;
    engine::Ref<engine::Transform> arrowHandler;
    engine::Ref<engine::MeshRenderer> arrow;
    engine::Ref<UnlockSystem::UnlockListener> debarkerListener, cantingListener, resawListener;
    std::vector<engine::Color> colors;
    engine::Ref<engine::Transform> target;
    engine::Ref<SellPoint> sellPoint;
    engine::Ref<MachineSystem::DebarkerController> debarkerController;
    engine::Ref<MachineSystem::CantingController> cantingController;
    engine::Ref<MachineSystem::ResawController> resawController;

    static void Describe(engine::TypeBuilder<TargetIndicator>& t) {
        t.Field("targetDistance", &TargetIndicator::targetDistance)
            .Field("loader", &TargetIndicator::loader)
            .Field("collector", &TargetIndicator::collector)
            .Field("arrowHandler", &TargetIndicator::arrowHandler)
            .Field("arrow", &TargetIndicator::arrow)
            .Field("debarkerListener", &TargetIndicator::debarkerListener)
            .Field("cantingListener", &TargetIndicator::cantingListener)
            .Field("resawListener", &TargetIndicator::resawListener)
            .Field("colors", &TargetIndicator::colors);
    }

    // The fixed decision tree; the first matching row wins.
    static Choice Decide(const State& s);
    // Hidden while nearer than the distance to the target.
    static bool ShowsAt(float distance, float targetDistance) { return distance >= targetDistance; }

    State ReadState() const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void CheckTarget();
    void CheckTarget(bool) { CheckTarget(); }
    void UnlockEvent(const std::string& id);
    void LookTarget(engine::Transform* point);
    void ShowArrow();
    void TutorialCompleted();

private:
    engine::Transform* PlaceTransform(Place place) const;
    void SetColour(int index);
};

class PlanterTargetIndicator : public engine::Component {
public:
    float targetDistance = 6;
    engine::Ref<engine::Transform> arrowHandler;
    engine::Ref<engine::MeshRenderer> arrow;
    engine::Ref<engine::Transform> target;

    static void Describe(engine::TypeBuilder<PlanterTargetIndicator>& t) {
        t.Field("targetDistance", &PlanterTargetIndicator::targetDistance)
            .Field("arrowHandler", &PlanterTargetIndicator::arrowHandler)
            .Field("arrow", &PlanterTargetIndicator::arrow)
            .Field("target", &PlanterTargetIndicator::target);
    }

    void LateUpdate() override;
    void LookTarget(engine::Transform* point);
    void ShowArrow();
};

// The per-frame rule both arrows share: hide the handler near the target, else turn level to it.
void FollowTarget(engine::Transform* self, engine::Transform* handler, engine::Transform* target,
                  float targetDistance);
