/*
 * Declares the screen, a singleton that other code fills with panels, and the button, which finds
 * the screen through that singleton when clicked. The fields listed in Describe are set from data;
 * the viewer, the panel list, the button and its default parent are filled at run time.
 */
#pragma once
// The machine screen (a panel per machine upgrade line) and the HUD button that opens it,
// with a badge that beats while some line of this map has an affordable step.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/HUD.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/mill/machines/upgrades/MachineUpgradePanelController.h"

class MachineUpgradeUIManager : public Singleton<MachineUpgradeUIManager> {
public:
    static constexpr const char* kPanelTemplate = "Prefabs/UI/MachineUpgradePanel";

    engine::Ref<engine::Transform> _panelContainer;
    engine::Ref<engine::Text> _mapNameText;
    engine::Ref<engine::GameObject> tutorialPanel;
    // Found on the screen's own object in Awake.
    engine::Ref<UIViewer> _viewer;
    // Weak references in display order after ReOrderPanels; entries can go dead, so check each
    // before use.
    std::vector<engine::Ref<MachineUpgradePanelController>> _machineUpgradePanels;
    // Set by the first ShowView that succeeds; nothing here clears it.
    bool _isSorted = false;

    static void Describe(engine::TypeBuilder<MachineUpgradeUIManager>& t) {
        t.Field("_panelContainer", &MachineUpgradeUIManager::_panelContainer)
            .Field("_mapNameText", &MachineUpgradeUIManager::_mapNameText)
            .Field("tutorialPanel", &MachineUpgradeUIManager::tutorialPanel);
        t.Method("ShowView", &MachineUpgradeUIManager::ShowView).Method("HideView", &MachineUpgradeUIManager::HideView);
    }

    // Returns null when the line is null or the panel can't be spawned.
    MachineUpgradePanelController* AddMachineUpgradePanel(std::shared_ptr<MachineUpgradeEvent> line);
    void ShowView();
    void HideView();
    void ReOrderPanels();
    // False also when there is no viewer.
    bool IsShown() const;

    void Awake() override;
    void Start() override;

protected:
    void OnDestroy() override;
};

class MachineUpgradeButtonController : public engine::Component {
public:
    engine::Ref<engine::Transform> _notificationTransform;
    // Seconds from the has-upgrade signal to the first beat.
    float _notificationFirstAnimationDelay = 0.5f;
    // Seconds between the starts of two beats; keep it above the 0.6 s that a beat lasts.
    float _notificationRepeatingAnimationDelay = 1.5f;
    engine::Ref<engine::GameObject> tutorialPanel, hand;
    // The button moves under this while the tutorial points at it, then returns to _defaultParent.
    engine::Ref<engine::Transform> tutorialParent;
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Transform> _defaultParent;

    static void Describe(engine::TypeBuilder<MachineUpgradeButtonController>& t) {
        using B = MachineUpgradeButtonController;
        t.Field("_notificationTransform", &B::_notificationTransform)
            .Field("_notificationFirstAnimationDelay", &B::_notificationFirstAnimationDelay)
            .Field("_notificationRepeatingAnimationDelay", &B::_notificationRepeatingAnimationDelay)
            .Field("tutorialPanel", &B::tutorialPanel)
            .Field("hand", &B::hand)
            .Field("tutorialParent", &B::tutorialParent);
        t.Method("HandleButtonClick", &B::HandleButtonClick).Method("HeartBeat", &B::HeartBeat);
    }

    void HandleButtonClick();
    void HandleHasUpgrade(bool hasUpgrade);
    // Scheduled by name: the string "HeartBeat" in InvokeRepeating, CancelInvoke and Beating must
    // stay the same.
    void HeartBeat();
    void SetTutorialPanel(bool value);
    bool Beating() const { return IsInvoking("HeartBeat"); }

    void Awake() override;
    void OnDestroy() override;

private:
    void HandleStarted();
    // The HUD whose OnStarted this button subscribed to.
    engine::Ref<HUD> hud_;
};
