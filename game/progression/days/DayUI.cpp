/*
 * Animates the day widget and carries the screen through the start and end of a day. A starting
 * day glides the camera target to its day pose, then enables the joystick canvas and runs the
 * caller's callback. A finishing day stops the player, stores the callback and waits for the night
 * overlay or a timeout; whichever comes first runs NightMoment, which changes the day and starts a
 * second glide that ends in ReleasePlayer. The night flags tie these steps together, so FinishDay
 * must reset them before either trigger can fire.
 */
#include "game/progression/days/DayUI.h"

#include "engine/ui/Joystick.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/TransitionUI.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/TaskManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePawn.h"

TY_REGISTER(DaySystem::DayUI);

namespace DaySystem {

namespace {
void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
engine::Transform* PawnTransform() {
    PlayerController* player = PlayerController::Instance();
    VehiclePawn* pawn = player ? player->Pawn() : nullptr;
    return pawn ? pawn->transform() : nullptr;
}
}  // namespace

void DayUI::Awake() {
    if (auto* g = gameObject()->GetComponent<engine::CanvasGroup>()) canvasGroup_ = engine::Ref<engine::CanvasGroup>(g);
    // An assigned canvas wins; otherwise the one around the scene's joystick is used, so StartDay
    // has something to enable.
    if (!joystickPanel) {
        if (auto* e = engine::Engine::TryCurrent())
            if (auto* j = e->FindObjectOfType<engine::Joystick>(true))
                if (auto* c = j->GetComponentInParent<engine::Canvas>(true)) joystickPanel = engine::Ref<engine::Canvas>(c);
    }
    GameplayLinks::Get().OnVehicleChanged.Subscribe(this, [this](VehicleKind k, float d) { VehicleChangeEvent(k, d); });
    if (auto* tasks = TaskSystem::TaskManager::Instance()) {
        tasks->OnDailyTaskCompleted.Subscribe(this, [this] { ShowCompletedCheck(); });
        tasks->OnDailyTaskOptionalCompleted.Subscribe(this, [this] { ShowOptionalCheck(); });
    }
    // A ShowNextDayButton call that came before this has already set isShowButton, and its button
    // must stay visible.
    if (engine::Transform* b = nextDayButton.Get(); b && !isShowButton) b->gameObject()->SetActive(false);
}

void DayUI::Start() {
    auto* tasks = TaskSystem::TaskManager::Instance();
    SetActive(completedCheck.Get(), tasks && tasks->TaskCompleted());
    // The optional mark also needs a TotalProcess above zero, so the completed state alone doesn't
    // show it.
    SetActive(optionalCheck.Get(), tasks && tasks->OptionalTaskCompleted() && tasks->TotalProcess() > 0);
    // Without the intro StartDay does no glide, so the camera must not be put on the start view
    // either.
    if (!playIntro) return;
    if (CameraController* cams = CameraController::Instance(); cams && target) cams->ShowCamera("StartCamera", target.Get());
}

void DayUI::SetDay(int day) {
    if (engine::Text* t = dayText.Get()) t->SetText("DAY " + std::to_string(day));
}

// Animates from the bar's present position to value / maxValue: 3 of 4 ends at 0.75. A maxValue of
// zero or less is ignored, which also avoids dividing by zero.
void DayUI::SetBar(int value, int maxValue) {
    engine::Slider* bar = dayBar.Get();
    if (!bar || maxValue <= 0) return;
    bar_.Kill();
    engine::Ref<engine::Slider> ref(bar);
    const float to = static_cast<float>(value) / static_cast<float>(maxValue);
    bar_ = engine::Tween::SliderValue(
        bar, [ref] { return ref ? ref->normalizedValue() : 0.0f; },
        [ref](float v) {
            // The tween works in fractions and the slider in its own range: on a slider from 10 to
            // 30, 0.25 becomes 15.
            if (ref) ref->SetValue(ref->minValue() + v * (ref->maxValue() - ref->minValue()));
        },
        to, 0.5f);
}

// Turns and moves the target over one second after the delay, then runs done. Without a target
// done runs at once, so the controls still come on and the night still ends. Unscaled time keeps
// the glide going when the game's time scale is zero.
void DayUI::MoveTargetToDay(float delay, Action done) {
    engine::Transform* t = target.Get();
    if (!t) {
        if (done) done();
        return;
    }
    engine::Tween::Kill(t);
    engine::Tween::LocalRotate(t, engine::math::Identity(), 1.0f).SetDelay(delay).SetUnscaled();
    engine::Tween::LocalMove(t, DayTarget(), 1.0f).SetDelay(delay).SetUnscaled().OnComplete(std::move(done));
}

void DayUI::StartDay(Action callback) {
    if (!playIntro) {
        if (engine::Canvas* c = joystickPanel.Get()) c->SetEnabled(true);
        if (callback) callback();
        return;
    }
    engine::Ref<DayUI> self(this);
    // The glide outlives this call, so the widget is looked up again at its end; the callback runs
    // even if the widget is gone.
    MoveTargetToDay(0.1f, [self, cb = std::move(callback)] {
        if (DayUI* ui = self.Get()) {
            if (engine::Canvas* c = ui->joystickPanel.Get()) c->SetEnabled(true);
            if (CameraController* cams = CameraController::Instance()) cams->ShowCamera("FollowCamera", PawnTransform());
        }
        if (cb) cb();
    });
}

void DayUI::FinishDay(Action callback) {
    // Stays set through the whole night; ReleasePlayer clears it together with the player's stop.
    if (DayManager* days = DayManager::Instance()) days->IsNextDay = true;
    if (PlayerController* player = PlayerController::Instance()) {
        player->Move(false);
        player->Stop(true);
    }
    if (engine::Transform* t = target.Get()) {
        engine::Tween::Kill(t);
        // Jumps to the night pose so that the glide in NightMoment has a way to travel back.
        t->SetLocalPosition(NightTarget());
        t->SetLocalEulerAngles({-10, 0, 0});
    }
    // A timeout left from an earlier night must not end this one. The state below is set before
    // the overlay starts, because its callback relies on it.
    nightTimeout_.Kill();
    nightCallback_ = std::move(callback);
    nightRunning_ = true;
    nightMomentDone_ = false;
    TransitionUI* transition = TransitionUI::Instance();
    if (!transition) {
        // With no overlay to wait for, the day changes immediately.
        NightMoment();
        return;
    }
    engine::Ref<DayUI> self(this);
    transition->StartDay(target.Get(), [self] {
        if (DayUI* ui = self.Get()) ui->NightMoment();
    });
    // The day must change even when the overlay never reaches its moment.
    nightTimeout_ = engine::Tween::Sequence()
        .AppendInterval(kNightTimeout)
        .AppendCallback([self] {
            DayUI* ui = self.Get();
            if (!ui || ui->nightMomentDone_ || !ui->nightRunning_) return;
            engine::Log::Warning("DayUI: the night overlay never reached the next day; changing the day");
            ui->NightMoment();
        })
        .SetUnscaled()
        .SetLink(this);
}

// Reached from the overlay, the timeout or directly from FinishDay; the done flag lets just the
// first arrival through, so the callback can't run twice for one night.
void DayUI::NightMoment() {
    if (nightMomentDone_) return;
    nightMomentDone_ = true;
    nightTimeout_.Kill();
    SetActive(completedCheck.Get(), false);
    SetActive(optionalCheck.Get(), false);
    engine::Ref<DayUI> self(this);
    MoveTargetToDay(0.25f, [self] {
        if (DayUI* ui = self.Get()) ui->ReleasePlayer();
    });
    // The callback is moved out and the member cleared before the call, so a callback that begins
    // another night can store a new one without it being wiped here.
    Action cb = std::move(nightCallback_);
    nightCallback_ = nullptr;
    if (cb) cb();
    if (TransitionUI* transition = TransitionUI::Instance()) transition->FinishDay();
}

// Undoes what FinishDay did to the player and the day manager, then returns the camera to the
// pawn.
void DayUI::ReleasePlayer() {
    nightRunning_ = false;
    if (PlayerController* player = PlayerController::Instance()) {
        player->Move(true);
        player->Stop(false);
    }
    DayManager* days = DayManager::Instance();
    if (days) days->IsNextDay = false;
    if (CameraController* cams = CameraController::Instance()) cams->ShowCamera("FollowCamera", PawnTransform());
    // The tree panel appears just on days below refreshDay: with its default of 3, on days 1 and
    // 2.
    if (!days || days->CurrentDay() >= days->refreshDay) return;
    ForestManager* forests = ForestManager::Instance();
    TreeSystem::Forest* forest = forests ? forests->CurrentForest() : nullptr;
    if (HUD* hud = HUD::Instance(); hud && forest)
        hud->ShowTreePanel(engine::AssetPath{forest->treeRender}, forest->TreeName(), 2.0f);
}

void DayUI::Fade(float from, float to) {
    engine::CanvasGroup* g = canvasGroup_.Get();
    if (!g) return;
    fade_.Kill();
    // The alpha jumps to the start value even when an earlier fade was cut off halfway.
    g->SetAlpha(from);
    engine::Ref<engine::CanvasGroup> ref(g);
    fade_ = engine::Tween::Fade(
        g, [ref] { return ref ? ref->alpha() : 0.0f; },
        [ref](float a) {
            if (ref) ref->SetAlpha(a);
        },
        to, 0.2f);
}

void DayUI::ShowView() { Fade(0, 1); }
void DayUI::HideView() { Fade(1, 0); }

void DayUI::ShowNextDayButton() {
    engine::Transform* b = nextDayButton.Get();
    // A repeated call leaves a button that is already shown alone instead of sliding it in again.
    if (!b || isShowButton) return;
    isShowButton = true;
    b->gameObject()->SetActive(true);
    // Stops a hide still under way, whose completion would otherwise switch the button off again.
    engine::Tween::Kill(b);
    b->rect().anchoredPosition = {380, 0, 0};
    engine::Tween::AnchorPosX(b, 80, 0.3f).SetEase(engine::Ease::OutBack);
}

void DayUI::HideNextDayButton() {
    engine::Transform* b = nextDayButton.Get();
    // Cleared before the slide ends, so a show during the slide-out is accepted.
    isShowButton = false;
    if (!b) return;
    engine::Tween::Kill(b);
    b->rect().anchoredPosition = {80, 0, 0};
    engine::Ref<engine::Transform> ref(b);
    // The object stays active until it has slid out, or the movement would not be seen.
    engine::Tween::AnchorPosX(b, 380, 0.2f).OnComplete([ref] {
        if (ref) ref->gameObject()->SetActive(false);
    });
}

void DayUI::ShowCompletedCheck() { SetActive(completedCheck.Get(), true); }
void DayUI::ShowOptionalCheck() { SetActive(optionalCheck.Get(), true); }

// Opens the completed screen through DayManager; the day itself doesn't change here.
void DayUI::NextDay() {
    if (DayManager* days = DayManager::Instance()) days->ShowCompletedUI();
}

// Vehicle kinds other than these two leave the widget as it is, and the delay is not used.
void DayUI::VehicleChangeEvent(VehicleKind pawn, float) {
    if (pawn == VehicleKind::Harvester)
        HideView();
    else if (pawn == VehicleKind::Loader)
        ShowView();
}

}  // namespace DaySystem
