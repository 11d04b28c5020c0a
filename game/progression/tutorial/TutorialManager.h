/*
 * Declares the step list, its lookups and the two events that announce a start or an end. A step
 * mixes settings registered through Describe with run-time state, namely its spawned arrow and its
 * saved record. Callers pass action strings, and the manager resolves them to entries of events,
 * whose order decides which step follows which.
 */
#pragma once
// The ordered tutorial steps, each addressed by its string id: started and completed by the
// features that explain them, saved step by step, with an arrow over the step's point.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Joystick.h"
#include "game/foundation/Singleton.h"
#include "game/progression/tutorial/TutorialManager_Data.h"

class TutorialManager : public Singleton<TutorialManager> {
public:
    struct TutorialStep {
        std::string Action;
        std::string Description;
        engine::Ref<engine::Transform> Point;
        bool showCameraPan = false;
        bool showArrow = false;
        // When off, a step that was already started is completed on its next start instead of
        // being shown again.
        bool showStart = true;
        engine::Ref<engine::GameObject> arrow;  // run-time
        // Completing this step starts the entry right after it in events, so reordering the list
        // changes the chain.
        bool shouldTriggerNextStep = false;
        std::shared_ptr<TutorialStep_Data> data;
        bool showLineArrow = false;

        // Both queries give false until Awake has attached the record, so a step without one looks
        // untouched.
        bool Completed() const { return data && data->IsCompleted(); }
        bool IsStarted() const { return data && data->IsStarted(); }

        static void Describe(engine::TypeBuilder<TutorialStep>& t) {
            t.Field("Action", &TutorialStep::Action)
                .Field("Description", &TutorialStep::Description)
                .Field("Point", &TutorialStep::Point)
                .Field("showCameraPan", &TutorialStep::showCameraPan)
                .Field("showArrow", &TutorialStep::showArrow)
                .Field("showStart", &TutorialStep::showStart)
                .Field("shouldTriggerNextStep", &TutorialStep::shouldTriggerNextStep)
                .Field("showLineArrow", &TutorialStep::showLineArrow);
        }
    };

    static constexpr const char* kArrowPrefab = "Prefabs/Item/TutorialArrow";
    // Seconds the camera stays on a step's point before it returns.
    static constexpr float kPanTime = 1.5f;

    // Listeners get the live step by reference, and their changes reach the manager's own entry.
    engine::Event<TutorialStep&> OnStepStarted;
    engine::Event<TutorialStep&> OnStepCompleted;
    std::vector<TutorialStep> events;
    engine::Ref<engine::Joystick> joystick;
    std::shared_ptr<TutorialManager_Data> data;

    static void Describe(engine::TypeBuilder<TutorialManager>& t) {
        t.Field("events", &TutorialManager::events);
        t.Method("CheckStartEvent", &TutorialManager::CheckStartEvent);
    }

    void Awake() override;

    // False covers every case in which no step was put up, including one completed silently.
    bool StartEvent(const std::string& action);
    void CompleteEvent(const std::string& action);
    bool EventIsCompleted(const std::string& action) const;
    bool EventIsActive(const std::string& action) const;
    // These lookups return null when nothing matches, and otherwise a pointer into events that
    // must not outlive a change to the vector.
    TutorialStep* CurrentEvent(const std::string& action);
    TutorialStep* FindEvent(const std::string& action);
    TutorialStep* CheckNextEvent(const std::string& action);
    void CheckStartEvent();

    bool IsActive() const { return isActive_; }

private:
    static bool Closed();
    static bool OverlayUp();
    void Raise(engine::Event<TutorialStep&>& local, bool started, TutorialStep& step);
    void ClearGuidance(TutorialStep& step);
    void PanTo(engine::Transform* point);

    // Not saved: it is false at each launch until a step starts.
    bool isActive_ = false;
};
