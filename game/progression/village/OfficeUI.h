/*
 * Declares the house availability checks and the components that present houses: chooser pages,
 * collection entries, the slot panel and the screen around them. OfficeUI refers to one
 * BuildingSlotPanel and keeps a list of VillageBuildingPanel entries, while the slot panel keeps
 * its own list of BuildingPanel pages. The Describe bodies here pair a name with a member pointer,
 * and state left out of them has no registered name. Ad rewards and tutorial steps arrive through
 * handlers shaped to fit the managers' events.
 */
#pragma once
// The realtor office's screen: the house chooser (unbuilt houses, the build button, and while a
// house is on the slot its progress, cancel and the finish-now video), and the map's house
// collection.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Selectable.h"
#include "game/ads/AdManager.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/progression/village/BuildingSlot.h"
#include "game/progression/village/BuildingStats.h"
#include "game/progression/village/VillageManager.h"

namespace BuildingSystem {

// The choosing rule: a special house waits for every regular house of its village; every
// house waits for its level and its level-task index.
bool IsAvailable(const BuildingStats& stats, bool specialLocked, int playerLevel, int taskIndex);
// The same with the scene's village, player and level tasks.
bool IsAvailable(const BuildingStats& stats);

namespace UI {
// One page of the chooser.
class BuildingPanel : public engine::Component {
public:
    engine::Ref<engine::Image> render, unlockRender;
    engine::Ref<engine::GameObject> normalView, unlockView, gearPanel;
    engine::Ref<engine::Text> rentText, gearText, nameText, resourceText;
    // Held by value, so the page owns its row and Check can pass it to SetContent again without
    // being handed one.
    BuildingStats Building;

    // The builder receives the strings, not the C++ identifiers, so renaming a member leaves its
    // registered name unchanged until the string is edited too.
    static void Describe(engine::TypeBuilder<BuildingPanel>& t) {
        t.Field("render", &BuildingPanel::render)
            .Field("unlockRender", &BuildingPanel::unlockRender)
            .Field("normalView", &BuildingPanel::normalView)
            .Field("unlockView", &BuildingPanel::unlockView)
            .Field("gearPanel", &BuildingPanel::gearPanel)
            .Field("rentText", &BuildingPanel::rentText)
            .Field("gearText", &BuildingPanel::gearText)
            .Field("nameText", &BuildingPanel::nameText)
            .Field("resourceText", &BuildingPanel::resourceText);
    }

    // Refers into Building: the reference lasts only as long as the page, and its text changes
    // when Building gets another row. Copy it to keep it.
    const std::string& BuildingId() const { return Building.Id; }
    void SetContent(const BuildingStats& row);
    // The argument is the page's own member, so SetContent must work when row and Building are the
    // same object.
    void Check() { SetContent(Building); }

    void Awake() override;
    void OnDestroy() override;
};
}  // namespace UI

namespace Office::UI {

// One entry of the house collection.
class VillageBuildingPanel : public engine::Component {
public:
    engine::Ref<engine::GameObject> mainView, normalView, completedView;
    // Absent from Describe, unlike the three views, so this link has no registered name.
    engine::Ref<VillageBuilding> building;

    static void Describe(engine::TypeBuilder<VillageBuildingPanel>& t) {
        t.Field("mainView", &VillageBuildingPanel::mainView)
            .Field("normalView", &VillageBuildingPanel::normalView)
            .Field("completedView", &VillageBuildingPanel::completedView);
    }

    // Returns a copy, unlike BuildingPanel::BuildingId, so the caller may keep it after the entry
    // is gone.
    std::string Id() const;
    void SetContent(VillageBuilding* house);
    void NotifyContent();
};

// The house chooser and the view of the house under construction.
class BuildingSlotPanel : public engine::Component {
public:
    static constexpr const char* kPageTemplate = "Prefabs/UI/Building/BuildingPanel";

    // Listeners get a const reference; one that needs the row after its handler returns must copy
    // it.
    engine::Event<const BuildingStats&> OnBuildingSelected;

    engine::Ref<engine::GameObject> unlockPanel;
    engine::Ref<engine::GameObject> previousButton, nextButton;
    engine::Ref<engine::Button> buildButton;
    engine::Ref<engine::Button> adButton;
    engine::Ref<engine::Text> buildingNameText, buildingCompletedNameText;
    engine::Ref<engine::Text> resourceAmountText, resourceCompletedAmountText;
    engine::Ref<engine::Transform> emptyView;
    engine::Ref<engine::Transform> buildingView;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::Image> render;
    engine::Ref<engine::Slider> processBar;
    engine::Ref<engine::ScrollSnap> scroll;
    engine::Ref<engine::GameObject> tutorialPanel, tutorialHand;
    engine::Ref<BuildingSlot> slot;
    // Null until a house is assigned, so test it before reading the row.
    std::shared_ptr<BuildingStats> selectedBuilding;
    // Qualified from BuildingSystem because a bare UI:: would resolve to Office::UI here, which
    // has no BuildingPanel.
    std::vector<engine::Ref<BuildingSystem::UI::BuildingPanel>> panels;

    static void Describe(engine::TypeBuilder<BuildingSlotPanel>& t);

    // Virtual, as is AddBuilding: a call through this class reaches a derived panel's override.
    virtual void Init();
    void SetBuildingContent();
    void PanelSelected(int selected, int previous);
    void SetSlot(BuildingSlot* s);
    void SetContent();
    void Show();
    virtual void AddBuilding();
    void Get();
    // Has the parameters that AdManager's OnRewarded event passes. That event also carries other
    // rewards, such as the rent slot's, and the type tells them apart.
    void OnRewardedGet(AdType type, const Monetization::AdValues& values);
    void Cancel();
    void SetTutorialPanels(bool value);
    void NextPage();
    void PreviousPage();

    void Start() override;
    void OnDestroy() override;

private:
    bool listeningToAds_ = false;
};

class OfficeUI : public Singleton<OfficeUI> {
public:
    static constexpr const char* kRegularEntry = "Prefabs/UI/Building/VillageBuildingPanel";
    static constexpr const char* kSpecialEntry = "Prefabs/UI/Building/VillageSpecialBuildingPanel";

    engine::Event<> OnVisibilityChanged;

    engine::Ref<engine::Transform> villageContent;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::Image> mapRender;
    engine::Ref<engine::Text> mapName;
    engine::Ref<UIViewer> viewer;
    engine::Ref<BuildingSlotPanel> panel;
    // Shared and const: these pointers keep the prefabs alive while the screen holds them, and
    // cannot be used to alter them.
    std::shared_ptr<const engine::Prefab> villageBuildingPanel, villageSpecialBuildingPanel;
    std::vector<engine::Ref<VillageBuildingPanel>> villagePanels;
    bool initialized = false;

    static void Describe(engine::TypeBuilder<OfficeUI>& t) {
        t.Field("villageContent", &OfficeUI::villageContent)
            .Field("tutorialPanel", &OfficeUI::tutorialPanel)
            .Field("mapRender", &OfficeUI::mapRender)
            .Field("mapName", &OfficeUI::mapName);
        // Exit can also be looked up by this string, so a rename has to consider those users as
        // well as C++ callers.
        t.Method("Exit", &OfficeUI::Exit);
    }

    bool IsShow() const;
    void ShowView();
    void HideView();
    void Exit();
    void HandleBuildingCompleted(engine::Transform* target);
    void NotifyVillageContent();
    void SetTutorialPanel(bool value);
    void Init();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Matches the signature of TutorialManager's step-started and step-completed events, so one
    // handler can serve both, as RentManager's does.
    void TutorialHandler(TutorialManager::TutorialStep& step);
    static bool OfficeStep(const std::string& action);
};

}  // namespace Office::UI

}  // namespace BuildingSystem
