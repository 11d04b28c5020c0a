#pragma once
// What the screens ask of the gameplay systems that sit above the foundation: driving, the
// vehicle switch, the tutorial, the day cycle, level tasks, maps, the village and the daily
// rewards. Those systems plug in here when they wake (each link is bound to its owner and goes
// quiet when the owner dies); a link nobody bound means that system is not in the scene and
// the screen skips the step. One per engine, so every test starts clean.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/core/Engine.h"

// The driven vehicle, numbered as the vehicles' own type.
enum class VehicleKind { None = -1, Harvester = 0, Loader = 1, Forklift = 2, Planter = 3, AutoHarvester = 4 };

// What the screens read of a tutorial step.
struct TutorialStepView {
    std::string Action;       // the step id
    std::string Description;  // the HUD line; may be empty
    bool Completed = false;
};

// One call into another system, bound to the component that answers it.
template <typename Sig>
class Link;

template <typename R, typename... A>
class Link<R(A...)> {
public:
    void Bind(const engine::Object* owner, std::function<R(A...)> fn) {
        owner_ = owner ? owner->Lifetime() : std::weak_ptr<void>();
        fn_ = owner ? std::move(fn) : nullptr;
    }
    void Reset() {
        fn_ = nullptr;
        owner_.reset();
    }
    bool Bound() const { return fn_ && !owner_.expired(); }

    // The answer, or `fallback` when nobody answers.
    template <typename F = R, typename... P>
    requires(!std::is_void_v<F>) F Or(std::type_identity_t<F> fallback, P&&... args)
    const { return Bound() ? fn_(std::forward<P>(args)...) : fallback; }
    // Calls it when bound; nothing otherwise.
    template <typename... P>
    void operator()(P&&... args) const {
        if (Bound()) fn_(std::forward<P>(args)...);
    }

private:
    std::function<R(A...)> fn_;
    std::weak_ptr<void> owner_;
};

class GameplayLinks {
public:
    explicit GameplayLinks(engine::Engine&) {}
    static GameplayLinks& Get() { return engine::Engine::Current().Service<GameplayLinks>(); }

    // --- raised by their owners
    // VehicleChangerPoint::OnVehicleChanged(pawn, delay).
    engine::Event<VehicleKind, float> OnVehicleChanged;
    // TutorialManager::OnStepStarted / OnStepCompleted.
    engine::Event<const TutorialStepView&> OnTutorialStepStarted;
    engine::Event<const TutorialStepView&> OnTutorialStepCompleted;
    // DaySystem.DayManager::OnDayStarted.
    engine::Event<> OnDayStarted;

    // --- answered by their owners
    // PlayerController::Stop(bool): a zero input while true.
    Link<void(bool)> PlayerStop;
    // The type of PlayerController's current pawn.
    Link<VehicleKind()> PawnType;
    // The current pawn has been driven in this scene (the loader's first-use flag).
    Link<bool()> PawnUsed;
    // TutorialManager::StartEvent, CompleteEvent, EventIsCompleted, EventIsActive.
    Link<bool(const std::string&)> TutorialStartEvent;
    Link<void(const std::string&)> TutorialCompleteEvent;
    Link<bool(const std::string&)> TutorialEventIsCompleted;
    Link<bool(const std::string&)> TutorialEventIsActive;
    // ChapterIndex of LevelTaskManager::CurrentLevelTaskDataEvent; nothing when there is none.
    Link<std::optional<int>()> LevelTaskChapterIndex;
    // MapSystem.MapManager::CheckIsLastMap.
    Link<bool()> MapIsLast;
    // VillageViewManager::TranslateView(isFinalSpecial).
    Link<void(bool)> VillageTranslateView;
    // VillageBuildingUI::Hide (a world tap that hits no house).
    Link<void()> VillageBuildingPanelHide;
    // DailyRewardsUI::CheckDailyReward.
    Link<void()> DailyRewardCheck;

    // Without a tutorial in the scene it behaves as switched off.
    bool StartTutorial(const std::string& action) const { return TutorialStartEvent.Or(false, action); }
    void CompleteTutorial(const std::string& action) const { TutorialCompleteEvent(action); }
    bool TutorialCompleted(const std::string& action) const {
        return TutorialEventIsCompleted.Or(true, action);
    }
    bool TutorialActive(const std::string& action) const { return TutorialEventIsActive.Or(false, action); }
};
