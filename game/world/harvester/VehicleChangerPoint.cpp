/*
 * Runs the dock where the player changes from the loader to the harvester and back. An interaction
 * sets a request flag, Update turns it into Dock, and Dock switches the pawn and sends the
 * harvester to the next tree area. Leaving goes through Cancel, which waits while the harvester is
 * parked or driving in, and then Leave, which hands the loader back and drives the harvester home.
 * A leave with cooldown blocks docking until the timer is full. The flags used, processing, inside
 * and pendingCancel_ carry this state between events, so each path must leave them consistent.
 */
#include "game/world/harvester/VehicleChangerPoint.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/SavedProperty.h"
#include "game/foundation/Timer.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/harvester/HarvesterUI.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/customization/Garage.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(VehicleChangerPoint);

using VH = VehicleEngine::VehicleHarvester;

namespace {
void Toast(const char* text) {
    if (FloatingUI* f = FloatingUI::Instance()) f->Show(text, 150, 0);
}
void StopPlayer(bool value) {
    if (PlayerController* p = PlayerController::Instance()) p->Stop(value);
}
}  // namespace

VehicleEngine::VehicleHarvester* VehicleChangerPoint::VehicleHarvester() const { return vehicleHarvester.Get(); }

void VehicleChangerPoint::Awake() {
    vehicleHarvester = GetComponentInChildren<VH>(true);
    if (auto* e = engine::Engine::TryCurrent())
        vehicleLoader = e->FindObjectOfType<VehicleEngine::VehicleLoader>(true);
    interactionController = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interactionController.Get())
        zone->OnInteracted.Subscribe(this, &VehicleChangerPoint::CheckInside);
    if (!vehicleHarvester) engine::Log::Warning("VehicleChangerPoint: no harvester in the dock");
    // The player controller switches the pawn and the camera first, as every other listener
    // reads the new pawn from it.
    if (PlayerController* player = PlayerController::Instance()) {
        engine::Ref<PlayerController> ref(player);
        // Subscribed under the player's name, with a Ref instead of a raw pointer, so a raise
        // after the player is gone does nothing.
        OnVehicleChanged.Subscribe(player, [ref](VehiclePawn* pawn, float delay) {
            PlayerController* p = ref.Get();
            if (!p || !pawn) return;
            p->SetPawn(pawn, delay);
            CameraController* cams = CameraController::Instance();
            if (!cams) return;
            if (pawn->type == VehicleType::Harvester) {
                auto* h = dynamic_cast<VH*>(pawn);
                // The cockpit camera falls back to the harvester's own transform if there is no
                // camera target.
                cams->ShowCamera("FPVCamera", h && h->CameraTarget() ? h->CameraTarget() : pawn->transform());
            } else {
                auto* days = DaySystem::DayManager::Instance();
                // While the day is changing the camera is left where it is, and only the pawn is
                // switched.
                if (!(days && days->IsNextDay))
                    cams->ShowCamera(CameraController::kFollowCamera, pawn->transform());
            }
        });
    }
    OnVehicleHarvesterMovingChanged.Subscribe(this, &VehicleChangerPoint::HandleMovingChanged);
    if (engine::Canvas* c = hud.Get()) {
        // Read before any tween touches it. SetHUD shrinks the sign to zero and needs this size to
        // grow back to.
        hudScale_ = c->transform()->localScale();
        c->SetEnabled(false);
    }
}

void VehicleChangerPoint::Start() {
    if (VH* h = vehicleHarvester.Get()) {
        h->OnRepaired.Subscribe(this, &VehicleChangerPoint::RepairEvent);
        h->OnUsed.Subscribe(this, &VehicleChangerPoint::UsedEvent);
    }
    BindForest();
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, &VehicleChangerPoint::NextDayEvent);
    // The id is kept because HandleLevelTaskChanged ends its own subscription once the early tasks
    // are over.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        taskSub_ = tasks->OnLevelTaskChanged.Subscribe(this, &VehicleChangerPoint::HandleLevelTaskChanged);
    if (TutorialManager* tutorial = TutorialManager::Instance())
        tutorial->OnStepStarted.Subscribe(this, &VehicleChangerPoint::TutorialEvent);
    StopPlayer(false);
    CheckPanel();
}

void VehicleChangerPoint::OnDestroy() {
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskChanged.UnsubscribeAll(this);
    Singleton<VehicleChangerPoint>::OnDestroy();
}

bool VehicleChangerPoint::HarvesterMoving() const {
    const VH* h = vehicleHarvester.Get();
    return h && h->IsMoving();
}

TreeSystem::Forest* VehicleChangerPoint::CurrentForest() const {
    ForestManager* m = ForestManager::Instance();
    return m ? m->CurrentForest() : nullptr;
}

bool VehicleChangerPoint::ForestCompleted() const {
    TreeSystem::Forest* f = CurrentForest();
    // No forest today counts as nothing left to cut.
    return !f || f->IsCompleted;
}

// The finish event belongs to one forest, so the subscription has to move whenever the current
// forest may have changed: at the start and on each new day. Finishing a forest leads to the
// Cancel with a delay, and so to a leave with cooldown.
void VehicleChangerPoint::BindForest() {
    if (TreeSystem::Forest* old = finishedForest_.Get()) old->OnFinished.Unsubscribe(finishedSub_);
    finishedForest_ = CurrentForest();
    finishedSub_ = 0;
    if (TreeSystem::Forest* f = finishedForest_.Get())
        finishedSub_ = f->OnFinished.Subscribe(this, [this](float delay) { Cancel(delay); });
}

void VehicleChangerPoint::RaiseChanged(VehiclePawn* pawn, float delay) {
    OnVehicleChanged.Raise(pawn, delay);
    // The cast goes through the number, so VehicleKind and VehicleType must keep the same values
    // in the same order. A null pawn is passed on as None. Listeners of this dock hear of the
    // change before those of GameplayLinks.
    const auto kind = pawn ? static_cast<VehicleKind>(static_cast<int>(pawn->type)) : VehicleKind::None;
    GameplayLinks::Get().OnVehicleChanged.Raise(kind, delay);
}

// ---- arrival

void VehicleChangerPoint::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    auto* loader = other->GetComponentInParent<VehicleEngine::VehicleLoader>(true);
    if (!loader || used) return;
    PlayerStats* stats = PlayerStats::Instance();
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    // During the very first task the dock only shows a message; onEnter stays false, so nothing
    // docks later either.
    if (stats && stats->Level() == 1 && tasks && tasks->TaskCounter() == 1) {
        Toast(kFirstTaskMessage);
        return;
    }
    // During the cooldown the zone is not told, but onEnter is still recorded below, so a loader
    // that waits in the dock is taken in when the timer ends.
    if (!processing)
        if (InteractionController* zone = interactionController.Get()) zone->OnEnter(loader);
    onEnter = true;
}

void VehicleChangerPoint::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    if (!other->GetComponentInParent<VehicleEngine::VehicleLoader>(true)) return;
    inside = false;
    onEnter = false;
    // The loader is moved away under a player in the harvester (day change, reset): the player
    // stays in the harvester until a cancel brings them back.
    if (InteractionController* zone = interactionController.Get()) zone->OnExit();
}

void VehicleChangerPoint::CheckInside() {
    if (ForestCompleted()) {
        Toast(kNoTreesMessage);
        return;
    }
    // Only leaves a request. Update carries it out once the harvester is free and no cooldown is
    // running.
    inside = true;
}

// ---- per frame

void VehicleChangerPoint::Update() {
    VH* h = vehicleHarvester.Get();
    // A blade that needs repair freezes the cooldown: no time is added and the fill stands still
    // until it is mended.
    if (processing && !(h && h->IsRepairNeed())) {
        // Nothing is left to wait for once the forest is done, so the cooldown ends early and the
        // sign closes.
        if (ForestCompleted()) {
            Toast(kForestCompletedMessage);
            processing = false;
            cooldown = 0;
            SetHUD(false);
            return;
        }
        cooldown += engine::Time::deltaTime();
        const float total = RecordConfig().CooldownResetTime;
        // With a total of 10 s, 2.5 s fills a quarter. A total of zero shows a full ring and ends
        // in this same frame.
        if (engine::Image* f = fill.Get()) f->SetFillAmount(total > 0 ? cooldown / total : 1.0f);
        if (cooldown >= total) {
            processing = false;
            cooldown = 0;
            SetHUD(false);
            // Docks again without a new interaction if the loader is still in the trigger, and
            // drives in at once.
            if (onEnter) Dock(false);
        }
    }
    if (inside && !used && !processing && h && !h->IsUsed() && !ForestCompleted()) {
        // Cleared before docking, so one interaction docks once and the player is not pulled back
        // in after leaving.
        inside = false;
        Dock(true);
    }
}

void VehicleChangerPoint::Dock(bool delayedDriveIn) {
    VH* h = vehicleHarvester.Get();
    if (!h) {
        engine::Log::Warning("VehicleChangerPoint: docking without a harvester");
        return;
    }
    // Set before the change is announced, so listeners and trigger contacts already find the dock
    // occupied.
    used = true;
    if (auto* loader = vehicleLoader.Get()) loader->OnStop();
    RaiseChanged(h, 0);
    TreeSystem::Forest* forest = CurrentForest();
    TreeSystem::TreeArea* area = forest ? forest->GetTreeArea(false) : nullptr;
    // The pawn has already been switched at this point, so finding no area means switching back,
    // not just returning.
    if (!area) {
        ReturnParked();
        return;
    }
    const float z = area->zAxis;
    auto driveIn = [this, z] {
        VH* hv = vehicleHarvester.Get();
        // Half a second may pass before this runs, so the harvester and the used flag are looked
        // up again. Only the area's z is captured, not the area itself.
        if (!hv || !used) return;
        hv->MoveTarget(z, 0.5f);
        if (HUD* hudView = HUD::Instance()) hudView->HideFullView();
    };
    if (!delayedDriveIn) {
        driveIn();
        return;
    }
    // The game timer is preferred; without one the component's own Invoke gives the same half
    // second.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->Timer())
        gm->Timer()->Add(this, driveIn, 0.5f);
    else
        Invoke("DriveIn", driveIn, 0.5f);
}

// Undoes a dock that found no trees: the flags are cleared first, then the loader is announced as
// the pawn again and the player is released.
void VehicleChangerPoint::ReturnParked() {
    used = false;
    pendingCancel_ = false;
    RaiseChanged(vehicleLoader.Get(), 0);
    StopPlayer(false);
    Toast(kNoTreesMessage);
}

// ---- leaving

void VehicleChangerPoint::Cancel() {
    VH* h = vehicleHarvester.Get();
    if (!used || !h) return;
    if (h->NotUsed()) {
        // Still parked or driving in: carried out once the drive in ends (a pending leave with
        // the re-entry cooldown is kept).
        if (!pendingCancel_) pendingWithCooldown_ = false, pendingDelay_ = 0;
        pendingCancel_ = true;
        return;
    }
    Leave(false, 0);
}

void VehicleChangerPoint::Cancel(float delay) {
    VH* h = vehicleHarvester.Get();
    if (!used || !h) return;
    if (h->NotUsed()) {
        // Overrides a plain leave that is already waiting: Cancel followed by Cancel(2) ends as a
        // leave with cooldown and a delay of 2.
        pendingCancel_ = true;
        pendingWithCooldown_ = true;
        pendingDelay_ = delay;
        return;
    }
    Leave(true, delay);
}

// Carries out a waiting leave when the harvester comes to rest and counts as in use. A stop while
// it is still NotUsed keeps the request for the next one.
void VehicleChangerPoint::HandleMovingChanged(bool isMoving) {
    VH* h = vehicleHarvester.Get();
    if (isMoving || !pendingCancel_ || !h || h->NotUsed()) return;
    pendingCancel_ = false;
    if (used) Leave(pendingWithCooldown_, pendingDelay_);
}

void VehicleChangerPoint::Leave(bool withCooldown, float delay) {
    VH* h = vehicleHarvester.Get();
    if (!h) return;
    pendingCancel_ = false;
    // Both branches clear used before announcing the loader, so listeners of the change find the
    // dock free. Only the cooldown branch passes the delay on; a plain leave switches at once.
    if (withCooldown) {
        processing = true;
        used = false;
        cooldown = 0;
        SetHUD(true);
        RaiseChanged(vehicleLoader.Get(), delay);
    } else {
        used = false;
        RaiseChanged(vehicleLoader.Get(), 0);
    }
    h->ResetCooldown();
    engine::Tween::LocalRotate(h->transform(), engine::Vector3(0, 0, 0), 0.5f).SetLink(h);
    // The last steps wait for the drive home, so the loader's check and the tutorials do not run
    // while the harvester is still on its way.
    h->MoveStart(0.5f, [this, withCooldown] { LeaveDone(withCooldown); });
}

void VehicleChangerPoint::LeaveDone(bool withCooldown) {
    if (auto* loader = vehicleLoader.Get()) loader->CheckCapacity();
    // Only a plain leave releases the player here; a leave with cooldown does not touch the stop.
    if (!withCooldown) StopPlayer(false);
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->Timer()) return;
    // The two checks are staggered, 0.3 s and 0.6 s after arrival, so the repair tutorial is
    // offered before the garage looks at its own.
    gm->Timer()->Add(
        this,
        [this] {
            VH* h = vehicleHarvester.Get();
            if (h && h->IsRepairNeed())
                if (TutorialManager* tutorial = TutorialManager::Instance())
                    tutorial->StartEvent("UpgradeCenter");
        },
        0.3f);
    gm->Timer()->Add(
        this,
        [] {
            if (auto* garage = Customization::Garage::Instance()) garage->CheckTutorial();
        },
        0.6f);
}

void VehicleChangerPoint::Break() {
    // Leaves before breaking. Once the leave has gone through, used is false, so a further Cancel
    // raised during the break returns at once and cannot add a cooldown.
    Cancel();
    if (VH* h = vehicleHarvester.Get()) h->Break();
}

// ---- handlers

void VehicleChangerPoint::UsedEvent() {
    // The overlay's temperature lesson ends in Break instead.
    if (HarvesterUI* overlay = HarvesterUI::Instance(); overlay && overlay->ShowTutorialPanel()) return;
    // An overheated harvester sends the player out with the cooldown, and the pawn change is
    // announced with a delay of 2.
    Cancel(2);
}

void VehicleChangerPoint::RepairEvent(bool) { CheckPanel(); }

void VehicleChangerPoint::NextDayEvent() {
    // Moves the finish subscription to the new day's forest; without it the dock would still
    // listen to yesterday's.
    BindForest();
    // Drops a request made the day before, so the player does not start the new day by docking.
    inside = false;
    // Picks the overload with a delay, so this leave has a cooldown even though the delay is zero.
    Cancel(0);
    if (auto* loader = vehicleLoader.Get()) loader->ResetVehicle();
}

void VehicleChangerPoint::HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent*) {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    if (!tasks) return;
    // In the first task, reaching stat index 1 takes the player out of the harvester. From the
    // second task on the handler is no longer needed and unsubscribes.
    if (tasks->TaskCounter() == 1 && tasks->TaskStatIndex == 1) {
        Cancel();
    } else if (tasks->TaskCounter() >= 2) {
        tasks->OnLevelTaskChanged.Unsubscribe(taskSub_);
    }
}

void VehicleChangerPoint::TutorialEvent(TutorialManager::TutorialStep& step) {
    // These steps happen away from the cockpit, so the player is taken out first; a step already
    // completed does not interrupt the driving.
    if ((step.Action == "OpenGarage" || step.Action == "OpenShipUI") && !step.Completed()) Cancel();
}

// ---- signs

void VehicleChangerPoint::CheckPanel() {
    VH* h = vehicleHarvester.Get();
    engine::Image* frame = border.Get();
    engine::CanvasGroup* group = frame ? frame->GetComponent<engine::CanvasGroup>() : nullptr;
    if (group) {
        // The repair blink loops forever, so it has to be killed before alpha is set to 1, or its
        // next step would overwrite the value.
        engine::Tween::Kill(group);
        group->SetAlpha(1);
    }
    auto colorTo = [frame](const engine::Color& c) {
        if (!frame) return;
        // The tween can outlive the sign, so both callbacks go through a Ref; the getter answers
        // white if the image is gone.
        engine::Ref<engine::Image> ref(frame);
        engine::Tween::ColorTo(
            frame, [ref] { return ref ? ref->color : engine::Color::White(); },
            [ref](engine::Color v) {
                if (engine::Image* i = ref.Get()) i->color = v;
            },
            c, 0.3f);
    };
    if (frame) engine::Tween::Kill(frame);
    colorTo(engine::Color::White());
    if (engine::Transform* p = upgradePanel.Get()) p->gameObject()->SetActive(false);
    if (engine::Transform* p = repairPanel.Get()) p->gameObject()->SetActive(false);
    IsRepairNeed = false;
    IsUpgraded = false;
    if (h && h->IsRepairNeed()) {
        // Stops the fade to white begun a few lines above; otherwise two tweens would pull the
        // same colour towards white and red.
        if (frame) engine::Tween::Kill(frame);
        colorTo(engine::Color(1, 0, 0, 1));
        if (engine::Transform* p = repairPanel.Get()) p->gameObject()->SetActive(true);
        if (group) {
            engine::Ref<engine::CanvasGroup> g(group);
            // Blinks between full and 0.4 alpha, one second each way, until the next CheckPanel
            // kills it.
            engine::Tween::Fade(
                group, [g] { return g ? g->alpha() : 1.0f; },
                [g](float a) {
                    if (engine::CanvasGroup* cg = g.Get()) cg->SetAlpha(a);
                },
                0.4f, 1.0f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo);
        }
        IsRepairNeed = true;
    }
    OnUpgraded.Raise(IsUpgraded);
}

void VehicleChangerPoint::SetHUD(bool show) {
    engine::Canvas* c = hud.Get();
    if (!c) return;
    engine::Transform* t = c->transform();
    // A closing tween still under way would disable the canvas on completion, even after a new
    // call to show it.
    engine::Tween::Kill(t);
    if (show) {
        c->SetEnabled(true);
        t->SetLocalScale(engine::Vector3(0.0f));
        engine::Tween::Scale(t, hudScale_, 0.3f).SetEase(engine::Ease::OutBack);
    } else {
        engine::Ref<engine::Canvas> ref(c);
        // The canvas stays enabled for the 0.1 s of shrinking and is switched off only afterwards,
        // or the closing would not be seen.
        engine::Tween::Scale(t, 0.0f, 0.1f).OnComplete([ref] {
            if (engine::Canvas* cv = ref.Get()) cv->SetEnabled(false);
        });
    }
}
