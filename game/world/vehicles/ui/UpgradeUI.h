/*
 * Declares the screen as a component that its owner opens, fills, refreshes and closes, and that
 * answers through three events. Describe binds the scene references and button methods by name,
 * while the viewer is looked up in Awake and the panels are made at run time. One set of tab
 * numbers is shared by the buttons, the offered flags and OnVehicleSelected.
 */
#pragma once
// The vehicle upgrade screen the upgrade centre opens: a tab per vehicle, the vehicle's name
// and a panel per upgrade line. It only raises events; the centre buys and applies.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/world/vehicles/ui/UpgradePanel.h"

class UpgradeUI : public engine::Component {
public:
    using Line = VehicleEngine::VehicleUpgrade::UpgradeEvent;
    using Lines = std::vector<std::shared_ptr<Line>>;
    // Both templates need an UpgradePanel on the spawned object; BuildPanels logs an error and
    // skips the line otherwise.
    static constexpr const char* kUpgradePanel = "Prefabs/UI/UpgradePanel";
    static constexpr const char* kRepairPanel = "Prefabs/UI/RepairPanel";
    static constexpr float kPanelInterval = 0.1f;
    // The values index offered_ and go out through OnVehicleSelected. A new tab also needs a
    // larger offered_, a case in TabButton and a row in SetContent.
    enum Tab { HarvesterTab = 0, LoaderTab = 1, ForkliftTab = 2, AutoHarvesterTab = 3 };

    engine::Event<Line*, bool> OnUpgraded;
    engine::Event<int> OnVehicleSelected;
    engine::Event<> OnClosed;

    engine::Ref<engine::Transform> content;
    engine::Ref<engine::Button> harvesterButton, loaderButton, forkliftButton, autoHarvesterButton;
    engine::Ref<engine::Text> contentTitle;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::GameObject> _loaderNotification, _harvesterNotification;
    engine::Ref<UIViewer> viewer;
    // Emptied and refilled by BuildPanels, so while a build is running it is shorter than the list
    // of lines.
    std::vector<engine::Ref<UpgradePanel>> panels;

    static void Describe(engine::TypeBuilder<UpgradeUI>& t) {
        t.Field("content", &UpgradeUI::content)
            .Field("harvesterButton", &UpgradeUI::harvesterButton)
            .Field("loaderButton", &UpgradeUI::loaderButton)
            .Field("forkliftButton", &UpgradeUI::forkliftButton)
            .Field("autoHarvesterButton", &UpgradeUI::autoHarvesterButton)
            .Field("contentTitle", &UpgradeUI::contentTitle)
            .Field("tutorialPanel", &UpgradeUI::tutorialPanel)
            .Field("_loaderNotification", &UpgradeUI::_loaderNotification)
            .Field("_harvesterNotification", &UpgradeUI::_harvesterNotification);
        t.Method("SelectHarvester", &UpgradeUI::SelectHarvester)
            .Method("SelectLoader", &UpgradeUI::SelectLoader)
            .Method("SelectForklift", &UpgradeUI::SelectForklift)
            .Method("SelectAutoHarvester", &UpgradeUI::SelectAutoHarvester)
            .Method("OnClose", &UpgradeUI::OnClose);
    }

    void Open(VehicleEngine::VehicleUpgrade* vehicle, const Lines& lines);
    void Close();
    void SetContent(VehicleEngine::VehicleUpgrade* vehicle, const Lines& lines);
    void NotifyEvent(const Lines& lines);
    void ShowTutorialPanel();
    void HideTutorialPanel();
    void SelectVehicle(int index);
    // These wrappers fix the index so that a button needs no argument: SelectForklift raises 2.
    void SelectHarvester() { SelectVehicle(HarvesterTab); }
    void SelectLoader() { SelectVehicle(LoaderTab); }
    void SelectForklift() { SelectVehicle(ForkliftTab); }
    void SelectAutoHarvester() { SelectVehicle(AutoHarvesterTab); }
    void OnClose();
    void UpgradeEvent(Line* line, bool isFree);
    // A tab whose vehicle is not in the scene is hidden.
    void SetTabOffered(int index, bool offered);
    // False for an index outside the four tabs.
    bool TabOffered(int index) const;
    bool IsShown() const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine BuildPanels(Lines lines);
    void HandleLevelTaskChanged();
    engine::Button* TabButton(int index) const;

    // The build in progress. SetContent stops it before starting the next, so two builds never
    // fill panels together.
    engine::RoutineHandle building_;
    // Every tab counts as offered until SetTabOffered says otherwise.
    std::array<bool, 4> offered_{true, true, true, true};
};
