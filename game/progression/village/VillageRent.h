/*
 * Declares the components of the rent feature and the state they share. The rent screen is a
 * singleton that keeps one panel controller per map, and each panel pairs a VillageStats with a
 * map entry and drives two progress views of the same class. Panels and progress views each carry
 * their own state enum and start out Locked. The static functions for the total rent and for a
 * map's panel state need no instance, so code can ask for either without holding the counter or
 * the screen. Tutorial handlers appear on the button, the screen and the panels, because the
 * tutorial touches each of them.
 */
#pragma once
// Collecting the rent: the HUD counter of the rent waiting on every map, the HUD rent button
// with its badge, and the rent screen with one panel per map (done, current, locked) whose
// collect button flies that map's rent into the wallet.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Resources.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/progression/maps/MapManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/progression/village/VillageStats.h"

// State of a whole map panel. The TY_ENUM tables below are written by hand, so a new enumerator
// needs its own entry there to have a name.
enum class VillageRentPanelState { Locked = 0, Unlocked = 1, Completed = 2 };
// State of one progress view inside a panel. Locked and Unlocked have the same numbers as in
// VillageRentPanelState, but there is no 2 here: casting Completed across would give a value
// without a name.
enum class VillageRentPanelProgressState { Locked = 0, Unlocked = 1 };

TY_ENUM(VillageRentPanelState, {VillageRentPanelState::Locked, "Locked"},
        {VillageRentPanelState::Unlocked, "Unlocked"}, {VillageRentPanelState::Completed, "Completed"});
TY_ENUM(VillageRentPanelProgressState, {VillageRentPanelProgressState::Locked, "Locked"},
        {VillageRentPanelProgressState::Unlocked, "Unlocked"});

// The HUD counter of the rent waiting on all maps.
class RentUI : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::GameObject> icon;
    engine::Ref<engine::Text> amountText;

    // amountText is left out of the described fields, so this registration neither names nor fills
    // it.
    static void Describe(engine::TypeBuilder<RentUI>& t) {
        t.Field("target", &RentUI::target).Field("icon", &RentUI::icon);
    }

    // Returns a plain pointer that can be null while the reference is empty; check it before use
    // and don't keep it longer than needed.
    engine::Transform* Target() const { return target.Get(); }
    // Only amounts above 0 count: a map without a rent slot never lowers the total.
    static int GetTotalRentAmount();
    void SetContent(int);

    void Start() override;
};

// One of a panel's two progress views: the houses' rent, or the special building's.
class VillageRentPanelProgressViewController : public engine::Component {
public:
    // Change this through SetState: a direct write alters the stored value only and redraws
    // neither view.
    VillageRentPanelProgressState _state = VillageRentPanelProgressState::Locked;
    engine::Ref<engine::GameObject> _lockedView, _unlockedView;
    // A list rather than a single text, so the header can appear in more than one place, such as
    // in both the locked and the unlocked view.
    std::vector<engine::Ref<engine::Text>> _headerTexts;
    engine::Ref<engine::Image> _rentFillImage;
    engine::Ref<engine::Text> _rentText;
    engine::Ref<engine::Text> _lockDescText;

    static void Describe(engine::TypeBuilder<VillageRentPanelProgressViewController>& t);

    VillageRentPanelProgressState State() const { return _state; }
    void SetState(VillageRentPanelProgressState state);
    void SetView();
    void SetHeaderText(const std::string& text);
    void SetLockedText(const std::string& text);
    void UpdateRentText(int amount);
    void UpdateRentProgress(float progress);
};

// One map's panel of the rent screen.
class VillageRentPanelController : public engine::Component {
public:
    // As in the progress views, a direct write changes the value and nothing on screen; go through
    // SetState.
    VillageRentPanelState _state = VillageRentPanelState::Locked;
    int _totalRent = 0;
    // Stored apart from _totalRent, so assigning one of the two fields does not by itself update
    // the other.
    bool HasCollectableRent = false;
    engine::Ref<engine::Transform> _container;
    engine::Ref<engine::GameObject> _lockedView, _unlockedView;
    engine::Ref<engine::Text> _lockedVillageNameText, _unlockedVillageNameText;
    engine::Ref<engine::Image> _unlockedVillageRenderImage;
    engine::Ref<VillageRentPanelProgressViewController> _houseProgressController;
    engine::Ref<VillageRentPanelProgressViewController> _specialBuildingProgressController;
    engine::Ref<engine::Button> _collectButton;
    engine::Ref<engine::Text> _collectButtonText;
    engine::Ref<engine::Transform> _moneyTarget;
    engine::Ref<engine::GameObject> _villageCompletionView;
    engine::Ref<engine::Image> _villageCompletionFillImage;
    engine::Ref<engine::Text> _villageCompletionPercentText;
    engine::Ref<engine::GameObject> tutorialPanel, hand;
    // Shared ownership keeps the village data and the map entry alive for as long as this panel
    // holds them. Both are null until the panel is given its content.
    std::shared_ptr<VillageStats> _villageStats;
    std::shared_ptr<MapSystem::MapManager::MapEvent> _mapEvent;
    engine::Ref<engine::Transform> _defaultParent;

    static void Describe(engine::TypeBuilder<VillageRentPanelController>& t);

    VillageRentPanelState State() const { return _state; }
    void SetState(VillageRentPanelState state);
    int TotalRent() const { return _totalRent; }
    void SetTotalRent(int value);
    // Gives 0 while no map entry is set. VillageStats numbers its maps from 1, so 0 matches no
    // village there and can be told apart from a real map.
    int MapIndex() const { return _mapEvent ? _mapEvent->Index() : 0; }

    // Both arguments are shared pointers taken by value, so the caller may drop its own copies
    // after the call.
    void SetContent(std::shared_ptr<VillageStats> village, std::shared_ptr<MapSystem::MapManager::MapEvent> entry);
    void SetView();
    void UpdateVillageProgress();
    void HandleOnRenting(int);
    void HandleRentManagerUpdate(float progress);
    void HandleOnUpdated(const std::string& type);
    void HandleOnStarted();
    void HandleCollectButtonClick();
    void ShowPanel();
    void HidePanel();
    void SetTutorialPanel(bool value);
    void HandleTutorialStarted(TutorialManager::TutorialStep& step);
    void HandleTutorialCompleted(TutorialManager::TutorialStep& step);

    void Awake() override;
    void OnDestroy() override;

private:
    bool listensToUpdates_ = false;
};

// The rent screen.
class VillageRentUIController : public Singleton<VillageRentUIController> {
public:
    static constexpr const char* kPanelTemplate = "Prefabs/UI/VillageRent/VillageRentPanel";

    engine::Ref<engine::Transform> _villagePanelContainer;
    engine::Ref<engine::Button> _backButton;
    engine::Ref<UIViewer> _viewer;
    std::shared_ptr<engine::Prefab> panelTemplate;
    // References to the panels, not the panels themselves: an entry can resolve to null, so test
    // what Get() returns before using it.
    std::vector<engine::Ref<VillageRentPanelController>> _villagePanels;
    bool initialized = false;

    static void Describe(engine::TypeBuilder<VillageRentUIController>& t);

    bool IsShown() const;
    void ShowView();
    void HideView();
    void Init();
    // Static and driven by the map index alone, so a map's state can be asked for before its panel
    // exists.
    static VillageRentPanelState GetVillageRentPanelState(int mapIndex);
    bool ShouldHaveNotification() const;
    void HandleBackButtonClick();
    void HandleTutorialStarted(TutorialManager::TutorialStep& step);
    void HandleAssetLoaded(bool loading);
    VillageRentPanelController* Panel(int mapIndex) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine ShowPanels();
};

// The HUD's rent button with its badge.
class VillageRentButtonController : public engine::Component {
public:
    engine::Ref<engine::GameObject> _container;
    engine::Ref<engine::GameObject> _notificationContainer;
    engine::Ref<engine::Transform> _notificationTransform;
    engine::Ref<engine::GameObject> tutorialPanel, hand;
    engine::Ref<engine::GameObject> tutorialParent;
    engine::Ref<engine::Button> _villageRentButton;
    engine::Ref<engine::Transform> _defaultParent;

    static void Describe(engine::TypeBuilder<VillageRentButtonController>& t);

    void HandleVillageRentButtonClick();
    void HandleOnRenting(int);
    void HandleOnStarted();
    void CheckNotification();
    void SetTutorialPanel(bool value);
    void HandleTutorialStarted(TutorialManager::TutorialStep& step);
    void HandleTutorialCompleted(TutorialManager::TutorialStep& step);
    void HeartBeat();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetVisible(bool visible);
};
