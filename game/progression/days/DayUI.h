#pragma once
// The HUD day widget (day number, progress bar, check marks, next-day button) and the day's
// camera intro and the night between two days.
#include <functional>

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/ui/GameplayLinks.h"

namespace DaySystem {

class DayUI : public engine::Component {
public:
    using Action = std::function<void()>;
    // Where the camera target rests by day, and where the night starts it.
    static engine::Vector3 DayTarget() { return {0, 0, 18}; }
    static engine::Vector3 NightTarget() { return {0, 30, -30}; }
    // A night overlay that never reaches its next-day moment still ends the night.
    static constexpr float kNightTimeout = 6.0f;

    engine::Ref<engine::Slider> dayBar;
    engine::Ref<engine::Text> dayText;
    engine::Ref<engine::Transform> nextDayButton;
    engine::Ref<engine::GameObject> completedCheck;
    engine::Ref<engine::GameObject> optionalCheck;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Canvas> joystickPanel;
    bool isShowButton = false;
    // The camera glides in from the start view before the player gets the controls.
    bool playIntro = true;

    static void Describe(engine::TypeBuilder<DayUI>& t) {
        t.Field("dayBar", &DayUI::dayBar);
        t.Field("dayText", &DayUI::dayText);
        t.Field("nextDayButton", &DayUI::nextDayButton);
        t.Field("completedCheck", &DayUI::completedCheck);
        t.Field("optionalCheck", &DayUI::optionalCheck);
        t.Field("target", &DayUI::target);
        t.Field("joystickPanel", &DayUI::joystickPanel);
        t.Field("playIntro", &DayUI::playIntro);
        t.Method("NextDay", &DayUI::NextDay);
        t.Method("ShowView", &DayUI::ShowView);
        t.Method("HideView", &DayUI::HideView);
        t.Method("ShowNextDayButton", &DayUI::ShowNextDayButton);
        t.Method("HideNextDayButton", &DayUI::HideNextDayButton);
    }

    void Awake() override;
    void Start() override;

    void SetDay(int day);
    void SetBar(int value, int maxValue);
    void StartDay(Action callback);
    void FinishDay(Action callback);
    void ShowView();
    void HideView();
    void ShowNextDayButton();
    void HideNextDayButton();
    void ShowCompletedCheck();
    void ShowOptionalCheck();
    void NextDay();
    void VehicleChangeEvent(VehicleKind pawn, float delay);

    engine::CanvasGroup* canvasGroup() const { return canvasGroup_.Get(); }
    bool NightRunning() const { return nightRunning_; }

private:
    void MoveTargetToDay(float delay, Action done);
    void NightMoment();
    void ReleasePlayer();
    void Fade(float from, float to);

    engine::Ref<engine::CanvasGroup> canvasGroup_;
    engine::Tweener fade_;
    engine::Tweener bar_;
    engine::TweenSequence nightTimeout_;
    Action nightCallback_;
    bool nightRunning_ = false;
    bool nightMomentDone_ = false;
};

}  // namespace DaySystem
