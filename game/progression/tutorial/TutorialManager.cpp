/*
 * Runs the tutorial steps as small saved state machines: not started, started, completed. Awake
 * attaches a record to every step and binds the GameplayLinks calls, through which other features
 * start, complete and query steps by action string. StartEvent saves the started flag and puts up
 * the guidance; CompleteEvent saves the end, removes the guidance and may chain into the following
 * step. Steps left open by an earlier session are started again once the HUD reports that it has
 * started.
 */
#include "game/progression/tutorial/TutorialManager.h"

#include "engine/core/Pool.h"
#include "engine/platform/Platform.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/tutorial/TutorialLineArrow.h"

TY_REGISTER(TutorialManager);

void TutorialManager::Awake() {
    if (auto* e = engine::Engine::TryCurrent()) {
        if (auto* j = e->FindObjectOfType<engine::Joystick>(true)) joystick = engine::Ref<engine::Joystick>(j);
    }
    DataManager* dm = DataManager::Instance();
    data = dm ? dm->GetData<TutorialManager_Data>(TutorialManager_Data::kId) : nullptr;
    // Without a DataManager or a stored record an empty one takes over, so later code can use data
    // without a null check. The steps below get the same fallback.
    if (!data) data = std::make_shared<TutorialManager_Data>();
    for (auto& step : events) {
        // An action "Drive" is stored under "TutorialStep_Drive", so changing an action string
        // detaches the step from its saved progress.
        const std::string id = "TutorialStep_" + step.Action;
        step.data = dm ? dm->GetData<TutorialStep_Data>(id) : nullptr;
        if (!step.data) step.data = std::make_shared<TutorialStep_Data>(id);
    }
    if (HUD* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, [this] { CheckStartEvent(); });

    auto& links = GameplayLinks::Get();
    links.TutorialStartEvent.Bind(this, [this](const std::string& a) { return StartEvent(a); });
    links.TutorialCompleteEvent.Bind(this, [this](const std::string& a) { CompleteEvent(a); });
    links.TutorialEventIsCompleted.Bind(this, [this](const std::string& a) { return EventIsCompleted(a); });
    links.TutorialEventIsActive.Bind(this, [this](const std::string& a) { return EventIsActive(a); });
}

// A missing DataManager or config counts as open, so the tutorial runs unless the config closes
// it.
bool TutorialManager::Closed() {
    DataManager* dm = DataManager::Instance();
    GameConfig* c = dm ? dm->Config() : nullptr;
    return c && c->TutorialClose;
}

bool TutorialManager::OverlayUp() {
    HUD* hud = HUD::Instance();
    return hud && !hud->IsCompleted();
}

// Returns a pointer into events, which holds only while that vector is neither resized nor
// reordered.
TutorialManager::TutorialStep* TutorialManager::FindEvent(const std::string& action) {
    for (auto& step : events)
        if (step.Action == action) return &step;
    return nullptr;
}

TutorialManager::TutorialStep* TutorialManager::CurrentEvent(const std::string& action) {
    if (Closed()) return nullptr;
    for (auto& step : events)
        if (step.Action == action && step.IsStarted() && !step.Completed()) return &step;
    return nullptr;
}

// Searches from the back, so the last step with this action decides. With three steps i runs 2, 1,
// 0, and an empty list ends at once without the unsigned index wrapping into use. The last step
// has no successor even when its flag is set.
TutorialManager::TutorialStep* TutorialManager::CheckNextEvent(const std::string& action) {
    for (size_t i = events.size(); i-- > 0;) {
        if (events[i].Action != action) continue;
        if (events[i].shouldTriggerNextStep && i + 1 < events.size()) return &events[i + 1];
        return nullptr;
    }
    return nullptr;
}

bool TutorialManager::EventIsCompleted(const std::string& action) const {
    // A closed tutorial reports every action as completed, so features that wait for a step are
    // not held up.
    if (Closed()) return true;
    for (const auto& step : events)
        if (step.Action == action && step.IsStarted() && step.Completed()) return true;
    return false;
}

bool TutorialManager::EventIsActive(const std::string& action) const {
    // The cast only reaches the non-const lookup, which changes nothing.
    return const_cast<TutorialManager*>(this)->CurrentEvent(action) != nullptr;
}

void TutorialManager::Raise(engine::Event<TutorialStep&>& local, bool started, TutorialStep& step) {
    local.Raise(step);
    // Built after the local listeners ran, so the outside listeners see the completed flag as
    // those left it.
    TutorialStepView view{step.Action, step.Description, step.Completed()};
    auto& links = GameplayLinks::Get();
    (started ? links.OnTutorialStepStarted : links.OnTutorialStepCompleted).Raise(view);
}

void TutorialManager::ClearGuidance(TutorialStep& step) {
    if (engine::GameObject* a = step.arrow.Get()) engine::Pool::Despawn(a);
    // An empty reference is what lets StartEvent spawn an arrow again. The shared line is hidden
    // only for a step that uses it, so other steps cannot remove it.
    step.arrow.Reset();
    if (step.showLineArrow)
        if (TutorialLineArrow* line = TutorialLineArrow::Instance()) line->HideCustomTransform();
}

void TutorialManager::PanTo(engine::Transform* point) {
    CameraController* cams = CameraController::Instance();
    engine::VirtualCamera* cam = cams ? cams->FindCamera(CameraController::kTutorialCamera) : nullptr;
    if (!cam) {
        engine::Log::Warning("TutorialManager: no tutorial camera to pan with");
        return;
    }
    cam->SetFollow(point);
    cam->SetLookAt(point);
    cams->ShowTaskCamera(cam, kPanTime);
}

// Returns true only when the step is really put up. Closed, overlay up, unknown action and already
// completed all give false without changing anything, while a started step with showStart off is
// completed on the spot and also gives false.
bool TutorialManager::StartEvent(const std::string& action) {
    if (Closed() || OverlayUp()) return false;
    TutorialStep* step = FindEvent(action);
    if (!step || step->Completed()) return false;
    if (step->IsStarted() && !step->showStart) {
        // Done without showing it again; its arrow and the listeners still hear of the end.
        step->data->SetIsCompleted(true);
        ClearGuidance(*step);
        Raise(OnStepCompleted, false, *step);
        return false;
    }
    step->data->SetIsStarted(true);
    if (engine::Transform* point = step->Point.Get()) {
        // A step resumed while its arrow is still up keeps that arrow instead of getting a second
        // one.
        if (step->showArrow && !step->arrow.Get()) {
            if (engine::GameObject* a = engine::Pool::Spawn(kArrowPrefab, point->position(), engine::Quaternion{}))
                step->arrow = engine::Ref<engine::GameObject>(a);
        }
        if (step->showCameraPan) PanTo(point);
        if (step->showLineArrow) {
            if (TutorialLineArrow* line = TutorialLineArrow::Instance()) {
                line->ShowCustomTransform(point);
                line->ShowLineArrow();
            }
        }
    } else if (engine::Joystick* j = joystick.Get()) {
        j->ClearInput();
    }
    // The index counts starts, not positions in events. From its default of 1, the first start
    // reports "1" and saves 2, and a resumed step counts again.
    engine::Platform().analytics().TutorialStepStarted(std::to_string(data->TutorialIndex()));
    data->SetTutorialIndex(data->TutorialIndex() + 1);
    Raise(OnStepStarted, true, *step);
    isActive_ = true;
    return true;
}

void TutorialManager::CompleteEvent(const std::string& action) {
    if (Closed()) return;
    TutorialStep* step = FindEvent(action);
    if (!step || !step->IsStarted() || step->Completed()) return;
    engine::Platform().analytics().TutorialStepCompleted(step->Action);
    // Saved before the event is raised, so listeners already find the step completed. The guidance
    // must also go before the next step starts: both may use the one line arrow, and hiding it
    // later would remove the new step's line.
    step->data->SetIsCompleted(true);
    ClearGuidance(*step);
    Raise(OnStepCompleted, false, *step);
    if (TutorialStep* next = CheckNextEvent(action))
        StartEvent(next->Action);
    else
        isActive_ = false;
}

void TutorialManager::CheckStartEvent() {
    if (Closed()) return;
    // The names are copied first because StartEvent changes the flags tested here and raises
    // events. A step that a listener starts meanwhile is therefore not started a second time by
    // this loop.
    std::vector<std::string> running;
    for (auto& step : events)
        if (step.IsStarted() && !step.Completed()) running.push_back(step.Action);
    for (const auto& a : running) StartEvent(a);
}
