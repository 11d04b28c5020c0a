#pragma once
// One vehicle upgrade line on the upgrade screen: icon, name, level caption, a paged level bar
// with stars at the line's milestones, the price, and a buy button (or a video button when the
// money is short, at most twice a game day across all panels).
#include <optional>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/progression/tasks/TaskData.h"
#include "game/world/vehicles/VehicleUpgrade.h"

// The level bar: V cells per page, star cells at milestones, the first `filled` ones filled.
class UpgradeBar : public engine::Component {
public:
    engine::Ref<engine::Image> cellPrefab;  // templates, kept inactive
    engine::Ref<engine::Image> starCell;
    engine::AssetPath fillRender;
    std::vector<engine::Ref<engine::Image>> cells;

    static void Describe(engine::TypeBuilder<UpgradeBar>& t) {
        t.Field("cellPrefab", &UpgradeBar::cellPrefab)
            .Field("starCell", &UpgradeBar::starCell)
            .Field("fillRender", &UpgradeBar::fillRender);
    }

    void SetMaxValue(int value, const std::vector<int>& visualUpgradeLevels);
    void SetValue(int value);
    void ClearCells();
    // For checks: how many cells are filled, and which are stars (from 1).
    int FilledCount() const;
    std::vector<int> StarPositions() const;

private:
    std::vector<bool> isStar_;
    int filled_ = 0;
};

class UpgradePanel : public engine::Component {
public:
    using Line = VehicleEngine::VehicleUpgrade::UpgradeEvent;
    static constexpr int kDailyAdLimit = 2;
    static constexpr const char* kFirstRepairPref = "FirstRepair";

    engine::Event<Line*, bool> OnClicked;
    static inline engine::Event<> OnAdLimitReached;

    engine::Ref<engine::Image> icon;
    engine::Ref<UpgradeBar> upgradeBar;
    engine::Ref<engine::Text> levelText, nameText, moneyText, moneyText2;
    engine::Ref<engine::Transform> main;
    engine::Ref<engine::GameObject> hand;
    engine::Ref<engine::Transform> buyView;
    engine::Ref<engine::Button> buyButton, _adButton;
    engine::Ref<engine::Image> moneyImage, nanMoneyImage;
    engine::AssetPath moneyIcon, bladeCurrencyIcon, nanMoneyIcon, nanBladeCurrencyIcon;
    engine::Ref<engine::GameObject> repairPanel, brokenPanel, goodPanel, tutorialPanel;
    engine::Ref<engine::Animation> _buyButtonAnimation;
    engine::Ref<engine::Transform> _buyButtonGlimmer;
    engine::Ref<engine::GameObject> _notification;
    engine::Ref<engine::Image> label;
    engine::Ref<engine::GameObject> stroke;

    static void Describe(engine::TypeBuilder<UpgradePanel>& t);

    Line* CurrentEvent() const { return currentEvent_.lock().get(); }
    void Init(const std::shared_ptr<Line>& line);
    void SetContent(const std::shared_ptr<Line>& line);
    void Show();
    void Highlight();
    void LowLight();
    bool Highlighted() const { return highlighted_; }
    void CheckPrice(int money);
    void CheckBladePrice(int bladeCurrency);
    void ShowTutorialPanel();
    void HideTutorialPanel();
    void Upgrade();
    void OnAdButtonClick();

    static std::string GetName(VehicleEngine::UpgradeType type);
    // The caption under the name for a line at `level`.
    static std::string Caption(const Line& line);
    // Star cells (from 1) of the page the line's level is on.
    static std::vector<int> StarPositions(const Line& line);
    // The current level task's type; none when there is no current task.
    static std::optional<TaskType> CurrentTaskType();
    static int CurrentDayAdCounter() { return _currentDayAdCounter; }
    static void SetCurrentDayAdCounter(int value);
    static void ResetAdCounter() { _currentDayAdCounter = 0; }
    static void IncreaseAdCounter() { SetCurrentDayAdCounter(_currentDayAdCounter + 1); }

    // Spawned panels listen to the limit, the task completion and (once bound) the wallet;
    // a panel back in the pool hears nothing.
    void OnEnable() override;
    void OnDisable() override;

private:
    bool ShouldHighlight() const;
    void ListenToWallet();
    void StopListening();

    static inline int _currentDayAdCounter = 0;
    std::weak_ptr<Line> currentEvent_;
    bool highlighted_ = false;
    bool walletListening_ = false;
};
