#include "game/mill/machines/MachineKinds.h"

#include <memory>

#include "engine/tween/Tween.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"

TY_REGISTER(MachineSystem::DebarkerController);
TY_REGISTER(MachineSystem::CantingController);
TY_REGISTER(MachineSystem::ResawController);

using engine::Tween;
using engine::Vector3;

namespace MachineSystem {

namespace {
void StartPopupStep(const char* step) {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent(step);
}

// Starts the machine's tutorial popup step and listens for the chapter-1 top-up. The tutorial
// refuses every start while the start overlay is up, so a machine that starts under it asks
// again when the overlay closes.
template <typename T>
void ListenForTasks(T* machine, const char* step) {
    HUD* hud = HUD::Instance();
    if (hud && !hud->IsCompleted()) {
        auto sub = std::make_shared<engine::SubscriptionId>(0);
        engine::Ref<HUD> hudRef(hud);
        *sub = hud->OnStarted.Subscribe(machine, [step, sub, hudRef] {
            if (HUD* h = hudRef.Get()) h->OnStarted.Unsubscribe(*sub);
            StartPopupStep(step);
        });
    } else {
        StartPopupStep(step);
    }
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskChanged.Subscribe(machine, &T::HandleTaskChanged);
}
}  // namespace

// Debarker --------------------------------------------------------------------------------

void DebarkerController::OnStart() { ListenForTasks(this, "DebarkerPopup"); }

void DebarkerController::HandleTaskChanged(TaskSystem::LevelTaskStatEvent*) {
    HandleTaskChangedCommon(6, 8, 9, true, {1.4f, 0.7f, 1.4f}, true);
}

void DebarkerController::LaunchOutput(Resource* piece, const StackController::Point& point, Vector3 from,
                                      std::function<void()> landed) {
    engine::Transform* t = piece->transform();
    t->SetPosition(from);
    t->SetParent(outputStack->transform(), true);
    t->SetLocalRotation(engine::math::Identity());
    t->SetLocalScale({1.4f, 0.7f, 1.4f});
    Tween::LocalRotate(t, Vector3(0, 0, 0), 0.4f).SetDelay(0.1f);
    Tween::LocalMove(t, point->Position, 0.5f).OnComplete(std::move(landed));
}

// Canting machine -------------------------------------------------------------------------

void CantingController::OnStart() { ListenForTasks(this, "CantingPopup"); }

void CantingController::HandleTaskChanged(TaskSystem::LevelTaskStatEvent*) {
    HandleTaskChangedCommon(10, 8, 9, false, {0, 0, 0}, true);
}

void CantingController::Produce(Resource* recipePiece) {
    Tween::ScaleY(recipePiece->transform(), 0, 0.1f / productionSpeed);
    Machine::Produce(recipePiece);
}

void CantingController::OnInputPlaced(Resource* piece) {
    Tween::ScaleY(piece->transform(), 0.7f, 0.1f / productionSpeed);
}

void CantingController::LaunchOutput(Resource* piece, const StackController::Point& point, Vector3 from,
                                     std::function<void()> landed) {
    engine::Transform* t = piece->transform();
    t->SetPosition(from);
    t->SetParent(outputStack->transform(), true);
    t->SetLocalRotation(engine::math::Euler(Vector3(90, 0, 0)));
    t->SetLocalScale(piece->Scale());
    const Vector3 at = muzzle ? muzzle->position() : from;
    engine::Ref<engine::Transform> ref(t);
    const Vector3 to = point->Position;
    Tween::Move(t, at, 0.15f).SetEase(engine::Ease::Linear).OnComplete([ref, to, landed] {
        engine::Transform* tt = ref.Get();
        if (!tt) return;
        Tween::LocalRotate(tt, Vector3(0, 0, 90), 0.3f);
        Tween::LocalJump(tt, to, 2, 1, 0.3f).OnComplete(landed);
    });
}

// Resaw -----------------------------------------------------------------------------------

void ResawController::OnStart() { ListenForTasks(this, "ResawPopup"); }

void ResawController::HandleTaskChanged(TaskSystem::LevelTaskStatEvent*) {
    HandleTaskChangedCommon(20, 34, 35, false, {0, 0, 0}, false);
}

void ResawController::GenerateResource() {
    StopBand();
    MakeOutputs();
}

void ResawController::PlayBand() {
    engine::MeshRenderer* r = band.Get();
    if (!r) return;
    Tween::Kill(r);
    engine::Ref<engine::MeshRenderer> ref(r);
    Tween::ToVector2([ref] { return ref ? ref->material().textureOffset : engine::Vector2(0); },
                     [ref](engine::Vector2 v) {
                         if (ref) ref->material().textureOffset = v;
                     },
                     engine::Vector2(-1, 0), 4 / productionSpeed)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetTarget(r);
}

void ResawController::StopBand() {
    engine::MeshRenderer* r = band.Get();
    if (!r) return;
    Tween::Kill(r);
    r->material().textureOffset = engine::Vector2(0, 0);
}

void ResawController::LaunchOutput(Resource* piece, const StackController::Point& point, Vector3,
                                   std::function<void()> landed) {
    engine::Transform* t = piece->transform();
    t->SetParent(outputStack->transform(), false);
    t->SetLocalScale(piece->Scale());
    t->SetLocalRotation(engine::math::Euler(Vector3(0, 0, -90)));
    t->SetLocalPosition({0, 0.75f, -1.8f});
    Tween::LocalRotate(t, Vector3(0, 0, -90), 0.4f);
    Tween::LocalJump(t, point->Position, 2, 1, 0.4f).OnComplete(std::move(landed));
}

}  // namespace MachineSystem
