#pragma once
// The main overlay of a map scene: the joystick hint whose closing starts play (OnStarted), the
// side and bottom panels and the settings group hidden while the harvester is driven, the full
// banner, the tutorial line and overlay, the unlock cards, the permanent auto harvester's
// widget, the content-completed state, the experience fly-in and the house card.
#include <memory>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/ItemUI.h"
#include "game/progression/village/BuildingStats.h"

class HUD : public Singleton<HUD> {
public:
    static constexpr const char* kXpTemplate = "Prefabs/UI/XPUI";
    static constexpr const char* kBuildingCardTemplate = "Prefabs/UI/BuildingCard";

    // Raised at every close of the joystick hint; first-play work starts on it.
    engine::Event<> OnStarted;

    // Panels.
    engine::Ref<engine::CanvasGroup> full;
    engine::Ref<engine::Transform> fullView;
    engine::Ref<engine::CanvasGroup> settingsView;
    engine::Ref<engine::CanvasGroup> joystickPanel;
    engine::Ref<engine::Transform> bottomPanel;
    engine::Ref<engine::GameObject> sidePanel;
    engine::Ref<engine::CanvasGroup> unlockPanel;
    engine::Ref<engine::Transform> bladePanel;
    engine::Ref<engine::Transform> treePanel;
    engine::Ref<engine::Image> bladeRender;
    engine::Ref<engine::Image> treeRender;
    engine::Ref<engine::Text> context;
    // Texts.
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> warningText;
    engine::Ref<engine::Text> nextDayWarning;
    // Map and village buttons, with their normal place and their place above the tutorial overlay.
    engine::Ref<engine::Transform> mapView;
    engine::Ref<engine::Transform> mapTutorialView;
    engine::Ref<engine::Transform> mapButtonView;
    engine::Ref<engine::Transform> villageView;
    engine::Ref<engine::Transform> villageTutorialView;
    engine::Ref<engine::Transform> villageButtonView;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::GameObject> mapHand;
    engine::Ref<engine::GameObject> villageHand;
    // The permanent auto harvester's widget.
    engine::Ref<engine::GameObject> pAutoPanel;
    engine::Ref<engine::GameObject> pAutoOn;
    engine::Ref<engine::GameObject> pAutoOff;
    engine::Ref<engine::Image> pAutoSlider;
    engine::Ref<engine::Text> pAutoLogCount;
    // Level bar.
    engine::Ref<engine::CanvasGroup> levelbarCanvasGroup;
    engine::Ref<engine::GameObject> contentCompletedObj;
    // Experience fly-in.
    engine::Ref<engine::Transform> xpTarget;
    engine::Ref<engine::Transform> xpParent;

    static void Describe(engine::TypeBuilder<HUD>& t);

    bool IsCompleted() const { return isCompleted; }
    bool ShowingFullView() const { return showFullView; }

    void ShowJoystickPanel();
    void HideJoystickPanel();
    void ShowFullView();
    void HideFullView();
    void ShowViews();
    void HideViews();
    void ShowDescription(const std::string& description);
    void ShowDescription();
    void HideDescription();
    void ShowBladePanel(const engine::AssetPath& _render, float duration);
    void ShowTreePanel(const engine::AssetPath& _render, const std::string& description, float duration);
    // Closes the unlock cards.
    void Cancel();
    // target "Map" or "Village".
    void SetTutorialPanel(bool value, const std::string& target);
    void HandleVillageViewButtonClick();
    void SetPermanentAutoHarvesterUI(bool value);
    void HandlePermanentAutoHarvester(int maxcap, int value);
    void SetAutoHarvesterContent(float value, float maxValue);
    void SetContentCompleted();
    // The experience fly-in to the level bar.
    void GenerateItems(int amount, engine::Transform* spawnPoint, engine::Transform* targetPoint);
    void GenerateBuildingCard(const BuildingStats& stats);
    void CheckForDailyRewardPanel();
    void ShowWarning(const std::string& warning);
    void HideWarning();
    void ShowNextDayWarning(float value);
    void HideNextDayWarning();

    // Handlers of the vehicle switch, the tutorial steps and the day start.
    void VehicleChangeEvent(VehicleKind pawn, float delay);
    void CheckEvent(const TutorialStepView& step);
    void HandleDayStarted();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowCard(engine::Transform* card, engine::Animation* anim, float duration);
    void FlyBuildingCard(engine::Ref<BuildingCard> card);

    engine::Ref<engine::Animation> bladePanelAnim;
    engine::Ref<engine::Animation> treePanelAnim;
    std::shared_ptr<engine::Prefab> xpPrefab;
    std::shared_ptr<engine::Prefab> buildingCard;
    bool showFullView = false;
    bool isCompleted = false;
    engine::SubscriptionId dayStarted_ = 0;
    engine::Tweener unlockFade_;  // the unlock cards' closing fade
};
