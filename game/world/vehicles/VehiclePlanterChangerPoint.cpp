/*
 * Swaps the player between two vehicles at one spot. A tagged vehicle entering the trigger starts
 * a fill that Update counts up; a full bar sets inside, and the next Update acts on it by
 * switching, or by asking for a seed first. A switch updates isUsingPlanter, which decides the tag
 * the trigger accepts and the direction of the next switch, and raises OnVehicleChanged so that
 * the pawn, camera and planter canvas follow. Cancel leaves the planter without the trigger, and
 * the tutorial can lock the trigger.
 */
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/HUD.h"
#include "game/foundation/ui/TriggerHUD.h"
#include "game/progression/days/DayManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/PlantableForest.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehiclePlanter.h"
#include "game/world/vehicles/ui/SeedUI.h"

TY_REGISTER(VehiclePlanterChangerPoint);
TY_REGISTER(PlanterUI);

using VehicleEngine::VehicleLoader;
using VehicleEngine::VehiclePlanter;

void VehiclePlanterChangerPoint::Awake() {
    auto* e = engine::Engine::TryCurrent();
    if (e) vehicleLoader = e->FindObjectOfType<VehicleLoader>(true);
    if (!vehiclePlanter) vehiclePlanter = GetComponentInChildren<VehiclePlanter>(true);
    if (!vehiclePlanter) engine::Log::Warning("VehiclePlanterChangerPoint: no planter at the point");
    triggerHUD = GetComponentInChildren<TriggerHUD>(true);
    // The player controller switches the pawn and the camera first: every other listener reads
    // the new pawn from it.
    if (PlayerController* player = PlayerController::Instance()) {
        // The handler keeps a Ref rather than the raw pointer, so it can tell when the player
        // controller is gone.
        engine::Ref<PlayerController> ref(player);
        OnVehicleChanged.Subscribe(player, [ref](VehiclePawn* pawn, float delay) {
            PlayerController* p = ref.Get();
            if (!p || !pawn) return;
            p->SetPawn(pawn, delay);
            if (CameraController* cams = CameraController::Instance())
                cams->ShowCamera(CameraController::kFollowCamera, pawn->transform());
        });
    }
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, &VehiclePlanterChangerPoint::NextDayEvent);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, &VehiclePlanterChangerPoint::TutorialEvent);
        tutorial->OnStepCompleted.Subscribe(this, &VehiclePlanterChangerPoint::TutorialEvent);
    }
    if (HUD* hud = HUD::Instance())
        hud->OnStarted.Subscribe(this, &VehiclePlanterChangerPoint::CheckTutorial);
    // The canvas subscribes through this call, after the player controller's handler above, which
    // keeps the pawn switch first.
    if (e)
        if (PlanterUI* ui = e->FindObjectOfType<PlanterUI>(true)) ui->OnPlanterAwake(this);
}

void VehiclePlanterChangerPoint::RaiseChanged(VehiclePawn* pawn, float delay) {
    if (!pawn) return;
    OnVehicleChanged.Raise(pawn, delay);
    // The two enums are matched by number, so VehicleKind and VehicleType must keep the same
    // values for the same vehicles.
    GameplayLinks::Get().OnVehicleChanged.Raise(static_cast<VehicleKind>(static_cast<int>(pawn->type)),
                                                delay);
}

void VehiclePlanterChangerPoint::DriveOn(bool value) {
    if (PlayerController* p = PlayerController::Instance()) p->Move(value);
}

// ---- trigger

void VehiclePlanterChangerPoint::StartFill() {
    processing = true;
    if (TriggerHUD* bar = triggerHUD.Get()) bar->Show();
}

// Also resets the count, so a vehicle that leaves early starts the next fill from zero.
void VehiclePlanterChangerPoint::StopFill() {
    processing = false;
    if (TriggerHUD* bar = triggerHUD.Get()) bar->Hide();
    cooldown = 0;
}

void VehiclePlanterChangerPoint::OnTriggerEnter(engine::Collider* other) {
    if (!other || lockTrigger) return;
    // Only the vehicle being driven can start a fill: the planter's tag counts while it is in use,
    // the loader's otherwise. The processing check keeps a second collider from restarting a
    // running fill.
    if (isUsingPlanter) {
        if (!processing && other->CompareTag(kPlanterTag)) StartFill();
    } else if (!processing && other->CompareTag(kLoaderTag)) {
        StartFill();
    }
}

void VehiclePlanterChangerPoint::OnTriggerExit(engine::Collider* other) {
    if (!other || !(other->CompareTag(kLoaderTag) || other->CompareTag(kPlanterTag))) return;
    // Leaving also drops a switch that is due but not yet made, for instance while the seed screen
    // is open.
    inside = false;
    StopFill();
}

// ---- per frame

void VehiclePlanterChangerPoint::Update() {
    // This block comes before the fill, so a bar that fills up in this frame leads to a switch in
    // the next one.
    if (inside) {
        if (isUsingPlanter) {
            ChangeToLoader(true);
        } else {
            TreeSystem::PlantableForest* planting = TreeSystem::PlantableForest::Instance();
            TreeSystem::Forest* spawner = planting ? planting->SpawnerForest() : nullptr;
            if (!spawner) {
                // Nothing to plant today: the switch is dropped rather than left due.
                engine::Log::Info(
                    "VehiclePlanterChangerPoint: no planting forest in the scene; switch dropped");
                inside = false;
            } else if (spawner->TierSelected()) {
                ChangeToPlanter();
            } else {
                // inside stays set here, so the panel is asked for again each frame until a tier
                // is selected, the seed screen reports its closing or the vehicle leaves.
                ShowTierPanel();
            }
        }
    }
    if (processing) {
        // With the default interactCooldown of 1.5 and frames of 0.02 s, the bar takes about 75
        // frames to fill.
        cooldown += engine::Time::deltaTime();
        if (TriggerHUD* bar = triggerHUD.Get()) bar->SetCooldown(cooldown, interactCooldown);
        if (cooldown >= interactCooldown) {
            // StopFill comes first because it ends the count; inside then carries the finished
            // fill over to the next frame.
            StopFill();
            inside = true;
        }
    }
}

void VehiclePlanterChangerPoint::ShowTierPanel() {
    if (SeedUI* seeds = SeedUI::Instance()) seeds->Show();
}

void VehiclePlanterChangerPoint::SeedClosed() { inside = false; }

// ---- switching

void VehiclePlanterChangerPoint::ChangeToPlanter() {
    TutorialManager* tutorial = TutorialManager::Instance();
    if (tutorial) {
        tutorial->CompleteEvent("PlanterVehicle");
        tutorial->StartEvent("PlantTrees");
    }
    inside = false;
    isUsingPlanter = true;
    if (VehicleLoader* loader = vehicleLoader.Get()) loader->OnStop();
    PositionVehicle(true, 0.3f, nullptr);
    if (VehiclePlanter* planter = vehiclePlanter.Get()) planter->OnUsed();
    RaiseChanged(vehiclePlanter.Get(), 0);
    // TutorialEvent locks only while the planter is in use, and the step was started above before
    // that flag was set, so the lock is set here as well.
    if (tutorial && tutorial->EventIsActive("PlantTrees")) lockTrigger = true;
}

// Driving back through the trigger switches at once while the planter slides to its slot. The
// other way completes the planting step, holds the controls for the 0.75 s slide and switches only
// in the callback, so isUsingPlanter stays true until the planter has arrived.
void VehiclePlanterChangerPoint::ChangeToLoader(bool isFromTriggerPoint) {
    if (isFromTriggerPoint) {
        inside = false;
        isUsingPlanter = false;
        if (VehiclePlanter* planter = vehiclePlanter.Get()) planter->OnStop();
        PositionVehicle(false, 0.3f, nullptr);
        RaiseChanged(vehicleLoader.Get(), 0);
        return;
    }
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent("PlantTrees");
    DriveOn(false);
    PositionVehicle(false, 0.75f, [this] {
        inside = false;
        isUsingPlanter = false;
        if (VehiclePlanter* planter = vehiclePlanter.Get()) planter->OnStop();
        DriveOn(true);
        RaiseChanged(vehicleLoader.Get(), 0);
    });
}

void VehiclePlanterChangerPoint::Cancel(float delay) {
    // Does nothing while the loader is driven, which also makes a repeated call harmless. The flag
    // is cleared before the listeners are told.
    if (!isUsingPlanter) return;
    isUsingPlanter = false;
    inside = false;
    StopFill();
    PositionVehicle(false, 0.3f, nullptr);
    if (VehiclePlanter* planter = vehiclePlanter.Get()) planter->OnStop();
    RaiseChanged(vehicleLoader.Get(), delay);
    if (VehicleLoader* loader = vehicleLoader.Get()) loader->CheckCapacity();
    if (PlayerController* p = PlayerController::Instance()) p->Stop(false);
}

void VehiclePlanterChangerPoint::PositionVehicle(bool isLoader, float duration,
                                                 std::function<void()> callback) {
    if (isLoader) return;
    VehiclePlanter* planter = vehiclePlanter.Get();
    engine::Transform* slot = planterSlot.Get();
    if (!planter || !slot) {
        // With nothing to move the callback still runs, at once, so ChangeToLoader gives back the
        // controls it has just held.
        if (callback) callback();
        return;
    }
    engine::Transform* t = planter->transform();
    // Ends an earlier slide first, so that two tweens don't pull the planter to different places.
    engine::Tween::Kill(t);
    engine::Ref<VehiclePlanterChangerPoint> self(this);
    // The target is the slot's local position, so planter and slot need the same parent for the
    // planter to land on it. The callback is skipped if this point is gone by then.
    engine::Tween::LocalMove(t, slot->localPosition(), duration).SetLink(this).OnComplete([self, callback] {
        if (self && callback) callback();
    });
    engine::Tween::Rotate(t, slot->rotation(), duration).SetLink(this);
}

// ---- day change and tutorial

void VehiclePlanterChangerPoint::NextDayEvent() {
    // Cleared here because Cancel returns early when the loader is driven, and a switch due from
    // yesterday would otherwise stay due.
    inside = false;
    Cancel(0);
}

void VehiclePlanterChangerPoint::TutorialCompletedEvent() {
    if (engine::Image* b = border.Get()) {
        // The endless pulse has to be killed before the scale is reset, or it would go on writing
        // its own scale.
        engine::Tween::Kill(b->transform());
        b->transform()->SetLocalScale(engine::Vector3(1));
    }
}

void VehiclePlanterChangerPoint::TutorialEvent(TutorialManager::TutorialStep& step) {
    if (step.Action == "PlanterVehicle") {
        engine::Image* b = border.Get();
        if (!b) return;
        engine::Transform* t = b->transform();
        engine::Tween::Kill(t);
        // Starting from 1 keeps the pulse between 1 and 1.1, half a second each way, even if an
        // earlier pulse was cut off midway. Both the start and the completion of the step come
        // here; on completion only this reset remains.
        t->SetLocalScale(engine::Vector3(1));
        if (!step.Completed())
            engine::Tween::Scale(t, 1.1f, 0.5f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo);
    } else if (step.Action == "PlantTrees" && isUsingPlanter) {
        // While locked, OnTriggerEnter starts no fill, so driving the planter back in does not
        // switch vehicles.
        lockTrigger = true;
    }
}

void VehiclePlanterChangerPoint::CheckTutorial() {
    if (!gameObject()->activeInHierarchy()) return;
    // Not on the days with nothing to plant: the step's arrow would lead nowhere.
    if (!TreeSystem::PlantableForest::Instance()) return;
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent("PlanterVehicle");
}

// ---- planter canvas

void PlanterUI::OnPlanterAwake(VehiclePlanterChangerPoint* point) {
    canvas = GetComponent<engine::Canvas>();
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(false);
    if (point) point->OnVehicleChanged.Subscribe(this, &PlanterUI::VehicleChanged);
}

void PlanterUI::VehicleChanged(VehiclePawn* pawn, float) {
    engine::Canvas* c = canvas.Get();
    if (!c || !pawn) return;
    // Other vehicle types leave the canvas as it is.
    if (pawn->type == VehicleType::Loader)
        c->SetEnabled(false);
    else if (pawn->type == VehicleType::Planter)
        c->SetEnabled(true);
}
