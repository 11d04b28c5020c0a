#pragma once
// The HUD task card: the current level task with its icon, description, progress and pay; on
// completion it turns into its claim face and claims the task by itself a second later, unless
// the harvester is driving in or out or the village view is open (then the claim waits).
#include <functional>

#include "engine/anim/Animation.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/progression/tasks/TargetTransform.h"
#include "game/progression/tutorial/TutorialManager.h"

namespace VehicleEngine {
class VehiclePawn;
}

namespace TaskSystem {
struct LevelTaskStatEvent;
}

class LevelTaskViewController : public Singleton<LevelTaskViewController> {
public:
    // How long a tap on a ship task shows the ship button's hand.
    static constexpr float kShipHandTime = 2.0f;

    engine::Event<bool> OnVisibility;

    engine::Ref<engine::Transform> inProgressView;
    engine::Ref<engine::Transform> claimView;
    engine::Ref<engine::Transform> progressView;
    engine::Ref<engine::Transform> container;
    engine::Ref<engine::Image> taskIcon;
    engine::Ref<engine::Slider> progressBar;
    engine::Ref<engine::Text> taskDescriptionText;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::Text> moneyText;
    engine::Ref<engine::Transform> spawnPoint;
    engine::Ref<engine::Transform> targetPoint;
    engine::Ref<engine::Transform> xpImage;
    engine::Ref<engine::Animation> rewardAnim;
    std::vector<engine::Ref<engine::GameObject>> tutorialPanels;
    engine::Ref<engine::Transform> helperTextTransform;
    engine::Ref<engine::Text> helperText;
    engine::Ref<engine::GameObject> helperContainer;
    bool isCompleted = false;
    bool isClaimPending = false;
    bool isHelperTextVisible = false;

    static void Describe(engine::TypeBuilder<LevelTaskViewController>& t);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetContent(TaskSystem::LevelTaskStatEvent* task);
    void TaskCompletedEvent();
    void TaskUpdatedEvent(int value, int maxValue);
    void TutorialEvent(TutorialManager::TutorialStep& step);
    void TutorialCompletedEvent(TutorialManager::TutorialStep& step);
    void OnVehicleHarvesterMovingChanged(bool moving);
    void VehicleChanged(VehicleEngine::VehiclePawn* pawn, float delay);
    void OnVillageViewCameraChanged(bool isVillage);
    void HandleOnStart();

    void Claim();
    void ShowObject();
    void ShowTaskView();
    void HideTaskView();
    void ShowHelperText();
    void HideHelperText();
    void SetHelperText(const std::string& text);
    void SetTutorialPanel(bool value);
    void ShowView(engine::Transform* view);
    void HideView(engine::Transform* view, std::function<void()> OnComplete = {});
    void BounceView(engine::Transform* view);

private:
    // Where a tap on the card swings the guidance.
    void PointAt(TargetTransform target);
    void SetMoneyText();
    bool Active(engine::Transform* t) const { return t && t->gameObject()->activeSelf(); }
    engine::Tweener bar_;
};
