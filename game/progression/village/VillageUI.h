#pragma once
// The village's screens: the house upgrade panel with its level boxes, the village overlay
// (back button, tutorial and blocking panels) and the HUD's village button highlight.
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/progression/maps/UnlockGates.h"

class VillageBuilding;
namespace TaskSystem {
struct LevelTaskStatEvent;
}

// One box of the panel's level row: green once that level is reached.
class VillageBuildingBoxUI : public engine::Component {
public:
    engine::Ref<engine::GameObject> greenBox;
    engine::Ref<engine::Text> incomeText;

    static void Describe(engine::TypeBuilder<VillageBuildingBoxUI>& t) {
        t.Field("greenBox", &VillageBuildingBoxUI::greenBox).Field("incomeText", &VillageBuildingBoxUI::incomeText);
    }

    void SetIncomeText(const std::string& text);
    void SetIsGreen(bool isGreen);
    bool IsGreen() const;

    void Awake() override;
};

// Marks the row that holds the boxes.
class VillageBuildingBoxController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VillageBuildingBoxController>&) {}
};

class VillageBuildingUI : public Singleton<VillageBuildingUI> {
public:
    static constexpr int kBoxCount = 6;

    engine::Ref<UIViewer> viewer;
    engine::Ref<engine::Text> houseNameText, levelText, upgradePriceText, incomeText;
    engine::Ref<engine::GameObject> premiumImage, upgradeMaxed, upgradeButton;
    engine::Ref<engine::Image> houseRender;
    engine::Ref<engine::GameObject> tutorialPanel, tutorialHand;
    engine::Ref<engine::Transform> boxesParent;
    std::vector<engine::Ref<VillageBuildingBoxUI>> boxes;
    engine::Ref<VillageBuilding> currentBuilding;

    static void Describe(engine::TypeBuilder<VillageBuildingUI>& t);

    VillageBuilding* CurrentBuilding() const;
    bool IsShown() const;

    void Show(VillageBuilding* house);
    void UpdateUI();
    // Scales an object in (from 0) or out (then switches it off); nothing when it already is so.
    void ShowHideObject(engine::GameObject* go, bool isActive, float duration);
    void Hide();
    void OnFingerOldHandler();
    void OnClickLevelUp();
    void TutorialHandler(TutorialManager::TutorialStep& step);

    void Awake() override;
    void Start() override;

private:
    void SetBox(int index, const std::string* text, bool green);
};

class VillageButtonUI : public Singleton<VillageButtonUI> {
public:
    engine::Ref<engine::Animation> anim;
    engine::Ref<engine::GameObject> redDot;
    engine::Ref<UnlockSystem::VisibleController> visibleController;

    static void Describe(engine::TypeBuilder<VillageButtonUI>& t);

    void HandleVillageViewButtonClick();
    void HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task);

    void Start() override;

private:
    void SetHighlight(bool on);
};

class VillageUI : public Singleton<VillageUI> {
public:
    engine::Ref<UIViewer> viewer;
    engine::Ref<engine::GameObject> bottomView, tutorialPanel, nonInteractablePanel;

    static void Describe(engine::TypeBuilder<VillageUI>& t);

    void HandleVillageViewButtonClick();
    void Show();
    void Hide();
    void SetButtonsVisibility(bool value);
    void SetTutorialPanel(bool value);
    void SetNonInteractablePanel(bool value);

    void Awake() override;
};
