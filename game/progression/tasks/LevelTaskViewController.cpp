/*
 * Shows the current level task on a card and claims it when it is done. The task manager's events
 * drive it: a changed task goes to SetContent, progress to TaskUpdatedEvent and completion to
 * TaskCompletedEvent, which leads to Claim after a short delay. Claim waits while the harvester
 * moves or the village is in view, keeping the request in isClaimPending until one of them ends.
 * Tutorial steps hide or show the card and hold or release the player. Delayed callbacks keep
 * Refs, not raw pointers, because their object may be gone when they run.
 */
#include "game/progression/tasks/LevelTaskViewController.h"

#include "engine/core/Resources.h"
#include "game/foundation/DVR.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Timer.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/HUD.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/TaskIndicator.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/VillageViewManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePawn.h"

TY_REGISTER(LevelTaskViewController);

using engine::Tween;

void LevelTaskViewController::Describe(engine::TypeBuilder<LevelTaskViewController>& t) {
    t.Field("inProgressView", &LevelTaskViewController::inProgressView);
    t.Field("claimView", &LevelTaskViewController::claimView);
    t.Field("progressView", &LevelTaskViewController::progressView);
    t.Field("container", &LevelTaskViewController::container);
    t.Field("taskIcon", &LevelTaskViewController::taskIcon);
    t.Field("progressBar", &LevelTaskViewController::progressBar);
    t.Field("taskDescriptionText", &LevelTaskViewController::taskDescriptionText);
    t.Field("progressText", &LevelTaskViewController::progressText);
    t.Field("rewardText", &LevelTaskViewController::rewardText);
    t.Field("moneyText", &LevelTaskViewController::moneyText);
    t.Field("spawnPoint", &LevelTaskViewController::spawnPoint);
    t.Field("targetPoint", &LevelTaskViewController::targetPoint);
    t.Field("xpImage", &LevelTaskViewController::xpImage);
    t.Field("rewardAnim", &LevelTaskViewController::rewardAnim);
    t.Field("tutorialPanels", &LevelTaskViewController::tutorialPanels);
    t.Field("helperTextTransform", &LevelTaskViewController::helperTextTransform);
    t.Field("helperText", &LevelTaskViewController::helperText);
    t.Field("helperContainer", &LevelTaskViewController::helperContainer);
    // Invoke and CancelInvoke below refer to this method by the same string, so the two must be
    // changed together.
    t.Method("Claim", &LevelTaskViewController::Claim);
    t.Method("ShowObject", &LevelTaskViewController::ShowObject);
    t.Method("ShowTaskView", &LevelTaskViewController::ShowTaskView);
    t.Method("HideTaskView", &LevelTaskViewController::HideTaskView);
}

namespace {
::Timer* SharedTimer() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->Timer() : nullptr;
}
}  // namespace

// Each source is optional: where a singleton is missing at this moment its events are not
// subscribed, and the rest of the card still works.
void LevelTaskViewController::Awake() {
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) {
        tasks->OnLevelTaskChanged.Subscribe(this, [this](TaskSystem::LevelTaskStatEvent* e) { SetContent(e); });
        tasks->OnLevelTaskCompleted.Subscribe(this, [this] { TaskCompletedEvent(); });
        tasks->OnLevelTaskUpdated.Subscribe(this, [this](int v, int m) { TaskUpdatedEvent(v, m); });
    }
    if (auto* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, [this](TutorialManager::TutorialStep& s) { TutorialEvent(s); });
        tutorial->OnStepCompleted.Subscribe(this, [this](TutorialManager::TutorialStep& s) { TutorialCompletedEvent(s); });
    }
    if (auto* dock = VehicleChangerPoint::Instance()) {
        dock->OnVehicleHarvesterMovingChanged.Subscribe(this, [this](bool m) { OnVehicleHarvesterMovingChanged(m); });
        dock->OnVehicleChanged.Subscribe(this, [this](VehicleEngine::VehiclePawn* p, float d) { VehicleChanged(p, d); });
    }
    if (auto* village = VillageViewManager::Instance())
        village->OnViewChanged.Subscribe(this, [this](bool v) { OnVillageViewCameraChanged(v); });
    if (auto* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, [this] { HandleOnStart(); });
}

void LevelTaskViewController::Start() {
    // The task may have been announced before this card woke (it reads the current one then).
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    // An empty description means that SetContent has not run yet. Without this test the same task
    // could be set up twice and its animations restarted.
    if (tasks && tasks->currentLevelTaskStatEvent && taskDescriptionText && taskDescriptionText->text.empty())
        SetContent(tasks->currentLevelTaskStatEvent.get());
}

void LevelTaskViewController::OnDestroy() {
    // Stops the bar's tween before the card goes away.
    bar_.Kill();
    Singleton<LevelTaskViewController>::OnDestroy();
}

// Asks the manager for the current task instead of taking one as an argument, so the delayed swap
// in SetContent shows the amount of the task that is current when it runs.
void LevelTaskViewController::SetMoneyText() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    auto* task = tasks ? tasks->currentLevelTaskStatEvent.get() : nullptr;
    if (engine::Text* m = moneyText.Get(); m && task && task->Stat) m->SetText("+" + std::to_string(task->Stat->Money));
}

// Fills the card and then picks one of three ways to show it: a finished task gets the claim face,
// a new task following a claim waits a second before the faces swap, and otherwise the progress
// face appears at once.
void LevelTaskViewController::SetContent(TaskSystem::LevelTaskStatEvent* task) {
    if (!task || !task->Stat) return;
    const auto& stat = *task->Stat;
    // A task without its own picture keeps the card's default icon.
    if (engine::Image* icon = taskIcon.Get(); icon && engine::Resources::Exists(stat.Render, ".png"))
        icon->sprite = engine::AssetPath{stat.Render};
    if (engine::Text* d = taskDescriptionText.Get()) d->SetText(stat.Description);
    const int target = stat.NumberOfProcess;
    // A tween left from the previous task would go on writing its own value over the one set next.
    bar_.Kill();
    // The casts avoid integer division: 2 of 5 gives 0.4, where whole numbers would give 0. A
    // target of 0 shows an empty bar.
    if (engine::Slider* bar = progressBar.Get())
        bar->SetValueWithoutNotify(target > 0 ? static_cast<float>(task->Counter) / static_cast<float>(target) : 0.0f);
    if (engine::Text* p = progressText.Get()) p->SetText(std::to_string(task->Counter) + "/" + std::to_string(target));
    if (engine::Transform* xp = xpImage.Get()) xp->gameObject()->SetActive(stat.Money > 0);
    if (stat.showHelpText) {
        SetHelperText(stat.helpText);
        ShowHelperText();
    } else {
        HideHelperText();
    }
    // A task can arrive already finished, for example when a saved game is resumed before its
    // claim. No completion event follows then, so the claim is scheduled here.
    if (task->IsCompleted()) {
        SetMoneyText();
        ShowView(claimView.Get());
        // Drops a claim that is already waiting, so just one remains scheduled.
        CancelInvoke("Claim");
        Invoke("Claim", 1.0f);
    } else if (Active(claimView.Get())) {
        // The previous task's claim face stays up a moment before the new task shows.
        engine::Ref<LevelTaskViewController> self(this);
        auto swap = [self] {
            LevelTaskViewController* c = self.Get();
            if (!c) return;
            c->SetMoneyText();
            c->HideView(c->claimView.Get());
            c->ShowView(c->inProgressView.Get());
        };
        // Without a timer the faces swap at once, so the card does not stay on the old claim face.
        if (::Timer* timer = SharedTimer()) timer->Add(this, swap, 1.0f);
        else swap();
    } else {
        SetMoneyText();
        HideView(claimView.Get());
        ShowView(inProgressView.Get());
    }
    isCompleted = false;
}

// Moves the bar from where it stands now to the new share in a quarter of a second: at 3 of 4 it
// runs to 0.75. The text changes immediately.
void LevelTaskViewController::TaskUpdatedEvent(int value, int maxValue) {
    BounceView(progressView.Get());
    if (engine::Text* p = progressText.Get()) p->SetText(std::to_string(value) + "/" + std::to_string(maxValue));
    // The running tween is stopped first, so quick updates in a row do not leave two tweens
    // writing to one slider.
    bar_.Kill();
    if (engine::Slider* bar = progressBar.Get(); bar && maxValue > 0) {
        // The slider may be destroyed while the tween runs, so both callbacks check the Ref first.
        engine::Ref<engine::Slider> ref(bar);
        bar_ = Tween::SliderValue(
                   bar, [ref] { return ref ? ref->value() : 0.0f; },
                   [ref](float v) {
                       if (ref) ref->SetValueWithoutNotify(v);
                   },
                   static_cast<float>(value) / static_cast<float>(maxValue), 0.25f)
                   .SetEase(engine::Ease::Linear);
    }
    // The manager announces the completion itself, so the card only hides the arrow.
    if (value == maxValue)
        if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->OnShouldHideArrow.Raise();
}

void LevelTaskViewController::TaskCompletedEvent() {
    isCompleted = true;
    HideView(inProgressView.Get());
    ShowView(claimView.Get());
    HideHelperText();
    engine::Ref<LevelTaskViewController> self(this);
    auto claim = [self] {
        if (LevelTaskViewController* c = self.Get()) c->Claim();
    };
    // The delay lets the player see the claim face before the reward is paid. Invoke does the same
    // job when there is no shared timer.
    if (::Timer* timer = SharedTimer()) timer->Add(this, claim, 1.0f);
    else Invoke("Claim", 1.0f);
}

// Can be reached from the completion timer, from the retries and by its registered name, so it
// checks everything again itself and does nothing when there is nothing to claim.
void LevelTaskViewController::Claim() {
    VehicleChangerPoint* dock = VehicleChangerPoint::Instance();
    VillageViewManager* village = VillageViewManager::Instance();
    // The claim is put off while the player is looking elsewhere. The flag remembers it, and the
    // two handlers below try again.
    if ((dock && dock->HarvesterMoving()) || (village && village->isLookingVillage)) {
        isClaimPending = true;
        return;
    }
    isClaimPending = false;
    // Both the harvester's end and the village's return may schedule a retry: only a finished,
    // unclaimed task is claimed, so the second retry finds nothing to do.
    auto* current = TaskSystem::LevelTaskManager::Instance();
    TaskSystem::LevelTaskStatEvent* task = current ? current->currentLevelTaskStatEvent.get() : nullptr;
    if (!task || !task->IsCompleted() || task->IsClaim()) return;
    // The tutorial's ClaimTask step stops the player, so movement is given back before that step
    // is completed.
    if (PlayerController* player = PlayerController::Instance()) player->Move(true);
    if (auto* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent("ClaimTask");
    // Comes last because it moves the manager on to the next task, after which `task` no longer
    // stands for the current one.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->ClaimLevelTask(spawnPoint.Get(), targetPoint.Get());
}

// The retry calls Claim, which tests both conditions again. If the harvester has stopped but the
// village is still in view, the claim simply stays pending until the view returns.
void LevelTaskViewController::OnVehicleHarvesterMovingChanged(bool moving) {
    if (!moving && isClaimPending) Invoke("Claim", 0.5f);
}

void LevelTaskViewController::OnVillageViewCameraChanged(bool isVillage) {
    if (!isVillage && isClaimPending) Invoke("Claim", 0.5f);
}

// The helper belongs to the Loader; another vehicle, or no pawn at all, hides it.
void LevelTaskViewController::VehicleChanged(VehicleEngine::VehiclePawn* pawn, float) {
    if (engine::GameObject* h = helperContainer.Get())
        h->SetActive(pawn && pawn->type == VehicleEngine::VehicleType::Loader);
}

void LevelTaskViewController::HandleOnStart() {
    auto* tutorial = TutorialManager::Instance();
    // The step starts only if it was not completed before and the arrow system is off.
    if (tutorial && !tutorial->EventIsCompleted("ShowTask") && !DVR::ARROW_SYSTEM_ON()) tutorial->StartEvent("ShowTask");
}

// ShowTask and ClaimTask need the card, so they keep it and stop the player until the card is
// used. GearCollect changes nothing here, and any other step hides the card.
void LevelTaskViewController::TutorialEvent(TutorialManager::TutorialStep& step) {
    if (step.Action == "ShowTask") {
        SetTutorialPanel(true);
        if (PlayerController* player = PlayerController::Instance()) player->Move(false);
    } else if (step.Action == "ClaimTask") {
        if (PlayerController* player = PlayerController::Instance()) player->Move(false);
    } else if (step.Action != "GearCollect") {
        HideTaskView();
    }
}

void LevelTaskViewController::TutorialCompletedEvent(TutorialManager::TutorialStep& step) {
    // The card comes back after every step, since the step may have hidden it; showing a visible
    // card again does no harm to its state.
    ShowTaskView();
    if (step.Action == "ShowTask") SetTutorialPanel(false);
}

void LevelTaskViewController::ShowObject() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    DataManager* dm = DataManager::Instance();
    // In debug mode a tap also finishes the task, after a short delay so that the rest of this
    // method still works with the unfinished one.
    if (tasks && dm && dm->Config() && dm->Config()->IsDebugMode) tasks->Invoke("AutoComplete", 0.15f);
    auto* task = tasks ? tasks->currentLevelTaskStatEvent.get() : nullptr;
    // A task without a target leaves early, so the player stays held and the ShowTask step stays
    // open.
    if (!task || !task->Stat || task->Stat->targetTransform == TargetTransform::NONE) return;
    if (PlayerController* player = PlayerController::Instance()) player->Move(true);
    if (auto* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent("ShowTask");
    PointAt(task->Stat->targetTransform);
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
}

// Sends most targets to the indicator as they are. The office may be redirected to the house, and
// the ship uses its own hand object in place of the indicator.
void LevelTaskViewController::PointAt(TargetTransform target) {
    auto* indicator = TaskSystem::TaskIndicator::Instance();
    if (target == TargetTransform::OFFICE) {
        // The office's task is the house on the slot once one is placed.
        auto* buildings = BuildingSystem::BuildingManager::Instance();
        BuildingSystem::BuildingSlot* slot = buildings ? buildings->Slot() : nullptr;
        // The slot has to exist and have a site before the house is pointed at; in any other case
        // the office itself is shown.
        if (indicator) indicator->ShowTaskTransform(slot && slot->Site() ? TargetTransform::BUILDING : TargetTransform::OFFICE);
    } else if (target == TargetTransform::SHIP) {
        ShipViewController* ship = ShipViewController::Instance();
        engine::GameObject* hand = ship ? ship->hand.Get() : nullptr;
        if (!hand) return;
        hand->SetActive(true);
        engine::Ref<engine::GameObject> ref(hand);
        auto hide = [ref] {
            if (engine::GameObject* h = ref.Get()) h->SetActive(false);
        };
        // Without a timer nothing would switch the hand off later, so it is hidden straight away.
        if (::Timer* timer = SharedTimer()) timer->Add(this, hide, kShipHandTime);
        else hide();
    } else if (indicator) {
        indicator->ShowTaskTransform(target);
    }
}

void LevelTaskViewController::ShowTaskView() {
    if (engine::Transform* c = container.Get()) c->gameObject()->SetActive(true);
    // Raised even when no container is set, so listeners still learn the wanted state.
    OnVisibility.Raise(true);
}

void LevelTaskViewController::HideTaskView() {
    if (engine::Transform* c = container.Get()) c->gameObject()->SetActive(false);
    OnVisibility.Raise(false);
}

void LevelTaskViewController::ShowHelperText() {
    // The flag keeps a repeated call from starting the slide again.
    if (isHelperTextVisible) return;
    // The opposite tween is stopped first; otherwise both would pull the text, one towards 0 and
    // the other towards 90.
    Tween::KillId("HelperTextHide");
    if (engine::Transform* t = helperTextTransform.Get()) Tween::AnchorPosY(t, 0, 0.1f).SetId("HelperTextShow");
    isHelperTextVisible = true;
}

void LevelTaskViewController::HideHelperText() {
    if (!isHelperTextVisible) return;
    Tween::KillId("HelperTextShow");
    // An offset of 90 is the hidden position and 0 the shown one.
    if (engine::Transform* t = helperTextTransform.Get()) Tween::AnchorPosY(t, 90, 0.2f).SetId("HelperTextHide");
    isHelperTextVisible = false;
}

void LevelTaskViewController::SetHelperText(const std::string& text) {
    if (engine::Text* t = helperText.Get()) t->SetText(text);
}

void LevelTaskViewController::SetTutorialPanel(bool value) {
    for (auto& p : tutorialPanels)
        if (p) p->SetActive(value);
}

// Grows a view from nothing to full size with a slight overshoot, then plays the reward animation,
// whichever face was shown.
void LevelTaskViewController::ShowView(engine::Transform* view) {
    if (!view) return;
    view->gameObject()->SetActive(true);
    // HideView may still be shrinking this view, and its last step would switch the object off
    // again after it was shown.
    Tween::Kill(view);
    view->SetLocalScale({0, 0, 0});
    engine::Ref<LevelTaskViewController> self(this);
    Tween::Scale(view, 1.0f, 0.3f).SetEase(engine::Ease::OutBack).OnComplete([self] {
        LevelTaskViewController* c = self.Get();
        if (c && c->rewardAnim) c->rewardAnim->Play();
    });
}

// Shrinks a view and switches its object off only at the end, so the animation can be seen.
// OnComplete runs after that; with no view it is not called at all.
void LevelTaskViewController::HideView(engine::Transform* view, std::function<void()> OnComplete) {
    if (!view) return;
    if (rewardAnim) rewardAnim->Stop();
    // Switched on even if it was off, so hiding a hidden view still runs the full tween and ends
    // in the same state.
    view->gameObject()->SetActive(true);
    Tween::Kill(view);
    engine::Ref<engine::Transform> ref(view);
    Tween::Scale(view, 0.0f, 0.2f).SetEase(engine::Ease::Linear).OnComplete([ref, OnComplete] {
        if (engine::Transform* v = ref.Get()) v->gameObject()->SetActive(false);
        if (OnComplete) OnComplete();
    });
}

void LevelTaskViewController::BounceView(engine::Transform* view) {
    if (!view) return;
    Tween::Kill(view);
    // A punch cut off halfway leaves the view at an odd size. Starting from 1 keeps quick updates
    // from adding up.
    view->SetLocalScale({1, 1, 1});
    Tween::PunchScale(view, {0.15f, 0.15f, 0.15f}, 0.2f, 1, 1.0f);
}
