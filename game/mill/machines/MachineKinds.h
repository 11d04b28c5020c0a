/*
 * Declares how each machine plugs into Machine: small overrides supply the task id, output event,
 * bar time and outputs per input, while Describe binds fields and methods to text names. In each
 * class the name OutputEvent returns is also bound as a method in Describe, so the two must change
 * together. Outputs are made in the bound method, and LaunchOutput moves a piece to its stack.
 */
#pragma once
// The three machines of the chain. They differ in the output event their clip calls, the
// outputs per input and the way each output flies to its stack.
#include "engine/render/Renderer.h"
#include "game/mill/machines/Machine.h"

namespace MachineSystem {

// Keeps the base's number of outputs per input, having no amount field of its own.
class DebarkerController : public Machine {
public:
    engine::Ref<engine::Transform> pickItLogsTransform;
    engine::Ref<engine::Transform> inputStackTaskTransform;

    static void Describe(engine::TypeBuilder<DebarkerController>& t) {
        // The shared machine fields are described first, then this kind's own.
        DescribeMachine(t);
        t.Field("pickItLogsTransform", &DebarkerController::pickItLogsTransform)
            .Field("inputStackTaskTransform", &DebarkerController::inputStackTaskTransform)
            .Method("SpawnResource", &DebarkerController::SpawnResource);
    }

    void SpawnResource() { MakeOutputs(); }
    void HandleTaskChanged(TaskSystem::LevelTaskStatEvent*);
    void OnStart() override;
    bool SetForkliftTargetMachine() override;

protected:
    const char* OutputEvent() const override { return "SpawnResource"; }
    const char* TaskId() const override { return "Debarker"; }
    float BarTime() const override { return 0.5f; }
    engine::Vector3 RestoreEuler() const override { return {0, 0, 0}; }
    void LaunchOutput(Resource* piece, const StackController::Point& point, engine::Vector3 from,
                      std::function<void()> landed) override;
};

class CantingController : public Machine {
public:
    int resourceAmount = 1;
    // Optional first stop of an output's flight, before it jumps to the stack.
    engine::Ref<engine::Transform> muzzle;
    engine::Ref<engine::Transform> pickItLogsTransform;
    engine::Ref<engine::Transform> inputStackTaskTransform;

    static void Describe(engine::TypeBuilder<CantingController>& t) {
        DescribeMachine(t);
        t.Field("resourceAmount", &CantingController::resourceAmount)
            .Field("muzzle", &CantingController::muzzle)
            .Field("pickItLogsTransform", &CantingController::pickItLogsTransform)
            .Field("inputStackTaskTransform", &CantingController::inputStackTaskTransform)
            .Method("GenerateResource", &CantingController::GenerateResource);
    }

    void GenerateResource() { MakeOutputs(); }
    void HandleTaskChanged(TaskSystem::LevelTaskStatEvent*);
    void OnStart() override;
    void Produce(Resource* recipePiece) override;
    bool SetForkliftTargetMachine() override;

protected:
    const char* OutputEvent() const override { return "GenerateResource"; }
    const char* TaskId() const override { return "Canting"; }
    // Amounts below 1 count as 1, so a field set to 0 or -3 still gives one output per input.
    int OutputsPerInput() const override { return resourceAmount < 1 ? 1 : resourceAmount; }
    float BarTime() const override { return 0.45f; }
    void OnInputPlaced(Resource* piece) override;
    void LaunchOutput(Resource* piece, const StackController::Point& point, engine::Vector3 from,
                      std::function<void()> landed) override;
};

// Does not override SetForkliftTargetMachine, because its planks go to the building site and not
// to another machine. It replaces the transfer check and the transfer itself instead.
class ResawController : public Machine {
public:
    int resourceAmount = 1;
    // Optional: PlayBand and StopBand do nothing without it.
    engine::Ref<engine::MeshRenderer> band;
    engine::Ref<engine::Transform> inputStackTaskTransform;

    static void Describe(engine::TypeBuilder<ResawController>& t) {
        DescribeMachine(t);
        t.Field("resourceAmount", &ResawController::resourceAmount)
            .Field("band", &ResawController::band)
            .Field("inputStackTaskTransform", &ResawController::inputStackTaskTransform)
            .Method("GenerateResource", &ResawController::GenerateResource)
            .Method("PlayBand", &ResawController::PlayBand)
            .Method("StopBand", &ResawController::StopBand);
    }

    // Stops the band as well as making the outputs, unlike the one-step versions of the other two
    // machines.
    void GenerateResource();
    void PlayBand();
    void StopBand();
    void HandleTaskChanged(TaskSystem::LevelTaskStatEvent*);
    void OnStart() override;
    // Also the handler OnStart subscribes to the forklift pad, so it must tell that pad's id from
    // others.
    void UnlockEvent(const std::string& id) override;
    // Planks to the house under construction along the building slot's route.
    void AutoTransfer() override;
    // Only while the site holds a house; planks brought back go out again with the next one.
    bool ShouldTransfer() const override;

protected:
    const char* OutputEvent() const override { return "GenerateResource"; }
    const char* TaskId() const override { return "Resaw"; }
    // The same floor of one output as on the canting machine.
    int OutputsPerInput() const override { return resourceAmount < 1 ? 1 : resourceAmount; }
    float BarTime() const override { return 0.4f; }
    void LaunchOutput(Resource* piece, const StackController::Point& point, engine::Vector3 from,
                      std::function<void()> landed) override;

    // Must equal the id set on the pad exactly; OnStart looks the pad up by it and UnlockEvent
    // filters on it.
    static constexpr const char* kForkliftSpot = "Forklift-Resaw";

private:
    // Runs from OnStart if the pad is already unlocked, otherwise from UnlockEvent.
    void BindForklift();
    // The construction site's route while it holds a house; empty otherwise.
    std::vector<engine::Ref<engine::Transform>> SiteRoute() const;
    // False also when there is no building manager or no slot. Asked before a trip and again on
    // arrival, since the answer can change on the way.
    bool SiteHoldsHouse() const;
    // The route is taken by value so that it lives in the coroutine's frame; a reference could
    // dangle after the first co_await.
    engine::Routine ResawTrip(std::vector<engine::Ref<engine::Transform>> route);
};

}  // namespace MachineSystem
