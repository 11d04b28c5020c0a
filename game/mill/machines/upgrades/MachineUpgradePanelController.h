/*
 * Declares the panel component, its four states and the table that exposes its fields by name. The
 * scene objects it draws with are public Refs listed in Describe, while the state, the bound line
 * and the two prices are private and change through methods. A caller binds a line with
 * SetUpgradeEvent; from then on the line's events and the player's money and gears keep the panel
 * current.
 */
#pragma once
// One machine upgrade line on the machine screen: picture, name, effect, level and stars, the
// upgrade counter, and one of four views (locked, money upgrade, gear level-up, maxed).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/mill/machines/upgrades/MachineUpgradeEvent.h"
#include "game/mill/machines/upgrades/MachineUpgradeStars.h"

// The line's events move a panel between these. Unlocking leads from MachineNotAvailable to
// MachineUpgradable or, with a full counter, to MachineLevelUp; a performed level-up leads back to
// MachineUpgradable. MachineMaxLevel ends the cycle until another line is bound or SetState is
// called. The numbers do not follow that order, so don't compare states with less-than.
enum class MachineUpgradePanelState : int {
    MachineNotAvailable = 0,
    MachineUpgradable = 1,
    MachineMaxLevel = 2,
    MachineLevelUp = 3,
};

// Pairs each state with its text name; a state added to the enum needs its own pair here.
TY_ENUM(MachineUpgradePanelState, {MachineUpgradePanelState::MachineNotAvailable, "MachineNotAvailable"},
        {MachineUpgradePanelState::MachineUpgradable, "MachineUpgradable"},
        {MachineUpgradePanelState::MachineMaxLevel, "MachineMaxLevel"},
        {MachineUpgradePanelState::MachineLevelUp, "MachineLevelUp"});

class MachineUpgradePanelController : public engine::Component {
public:
    // One key for all panels, not one per line, so the first gear level-up on any of them ends the
    // hint everywhere.
    static constexpr const char* kFirstLevelUpPref = "MachineFirstLevelUp";

    engine::Ref<engine::GameObject> _lockedView, _unlockedView;
    engine::Ref<engine::Image> _renderImage, _lockedRenderImage;
    std::vector<engine::Ref<engine::Text>> _upgradeNameTexts;
    engine::Ref<engine::Text> _upgradeDescriptionText, _levelText, _upgradeCountText;
    engine::Ref<engine::Image> _upgradeFillImage;
    engine::Ref<engine::Button> _upgradeButton;
    std::vector<engine::Ref<engine::Text>> _upgradeButtonPriceTexts;
    engine::Ref<engine::Button> _levelUpButton;
    std::vector<engine::Ref<engine::Text>> _levelUpButtonPriceTexts;
    engine::Ref<engine::Button> _adButton;
    engine::Ref<engine::GameObject> _maxImage;
    engine::Ref<engine::ParticleSystem> fx;
    engine::Ref<engine::GameObject> tutorialPanel, hand, levelupHand;
    engine::Ref<StarContainerController> _starContainerController;
    // Filled by Awake from the upgrade button's parent, which is why it is missing from the fields
    // in Describe.
    engine::Ref<engine::Transform> _defaultParent;

    // The strings are the fields' outside names and are separate from the C++ identifiers, so
    // renaming a member does not rename its entry.
    static void Describe(engine::TypeBuilder<MachineUpgradePanelController>& t) {
        using P = MachineUpgradePanelController;
        t.Field("_lockedView", &P::_lockedView)
            .Field("_unlockedView", &P::_unlockedView)
            .Field("_renderImage", &P::_renderImage)
            .Field("_lockedRenderImage", &P::_lockedRenderImage)
            .Field("_upgradeNameTexts", &P::_upgradeNameTexts)
            .Field("_upgradeDescriptionText", &P::_upgradeDescriptionText)
            .Field("_levelText", &P::_levelText)
            .Field("_upgradeCountText", &P::_upgradeCountText)
            .Field("_upgradeFillImage", &P::_upgradeFillImage)
            .Field("_upgradeButton", &P::_upgradeButton)
            .Field("_upgradeButtonPriceTexts", &P::_upgradeButtonPriceTexts)
            .Field("_levelUpButton", &P::_levelUpButton)
            .Field("_levelUpButtonPriceTexts", &P::_levelUpButtonPriceTexts)
            .Field("_adButton", &P::_adButton)
            .Field("_maxImage", &P::_maxImage)
            .Field("fx", &P::fx)
            .Field("tutorialPanel", &P::tutorialPanel)
            .Field("hand", &P::hand)
            .Field("levelupHand", &P::levelupHand)
            .Field("_starContainerController", &P::_starContainerController);
        t.Method("HandleUpgradeButtonClick", &P::HandleUpgradeButtonClick)
            .Method("HandleLevelUpButtonClick", &P::HandleLevelUpButtonClick);
    }

    MachineUpgradePanelState State() const { return _state; }
    // Sets the state without checking it against the line, then redraws. It does not update the
    // line's has-upgrade flag; callers that need that also call CheckNotification.
    void SetState(MachineUpgradePanelState state);
    // Null when nothing is bound or the line has expired. The raw pointer does not keep the line
    // alive, so use it at once and don't store it; the click handlers lock _upgradeEvent
    // themselves for that reason.
    MachineUpgradeEvent* UpgradeEvent() const { return _upgradeEvent.lock().get(); }
    // Binds the panel to a line; held weakly, as the scene may tear the line's group down first.
    void SetUpgradeEvent(std::shared_ptr<MachineUpgradeEvent> line);
    int UpgradePrice() const { return _upgradePrice; }
    void SetUpgradePrice(int price);
    int LevelUpPrice() const { return _levelUpPrice; }
    void SetLevelUpPrice(int price);

    void HandleUpgradeButtonClick();
    void HandleLevelUpButtonClick();
    void Show();
    void SetTutorialPanel(bool value);
    void CheckNotification();
    // Order by map, then by upgrade type; 0 for equal keys.
    int CompareTo(const MachineUpgradePanelController& other) const;
    int CalculateUpgradePrice() const;
    int CalculatelevelUpPrice() const;
    // Call after the line's counter or level has changed; it also renews both cached prices.
    void SetDynamicDataContent(bool animate);

    void Awake() override;
    void OnDestroy() override;

private:
    void Unbind();
    void SetStaticContent();
    void ApplyView();
    void HandleMoney(int money);
    void HandleGears(int gears);
    void HandleUnlocked(bool unlocked);
    void HandleLevelUpAvailable();
    void HandleLevelUpPerformed();
    void HandleLevelMaxed();
    void RefreshLevelUpHand();
    static bool FirstLevelUpDone();

    MachineUpgradePanelState _state = MachineUpgradePanelState::MachineNotAvailable;
    std::weak_ptr<MachineUpgradeEvent> _upgradeEvent;
    // Price in money, and below it the price in gears, as last computed. Both are what a click
    // charges, so a stale value here would mean a wrong charge.
    int _upgradePrice = 0;
    int _levelUpPrice = 0;
};
