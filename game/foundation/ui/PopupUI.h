#pragma once
// The tutorial's information popups: a tutorial step that starts opens the panel that explains
// its machine or feature and stops the vehicle; closing it completes the step. One viewer for
// all panels, so one popup is up at a time; a popup asked for while another is up waits and
// opens when that one has closed. The gear panel turns the first dropped gear into a guided
// collection.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/UIViewer.h"

class PopupUI : public Singleton<PopupUI> {
public:
    using Action = std::function<void()>;

    enum class Panel { Gear, Magnet, Debarker, Cant, Resaw, Planter, House, Forklift, AutoHarvester };

    engine::Ref<engine::Transform> gearPanel;
    engine::Ref<engine::Transform> magnetPanel;
    engine::Ref<engine::Transform> debarkerPanel;
    engine::Ref<engine::Transform> cantPanel;
    engine::Ref<engine::Transform> resawPanel;
    engine::Ref<engine::Transform> planterPanel;
    engine::Ref<engine::Transform> housePanel;
    engine::Ref<engine::Transform> forkliftPanel;
    engine::Ref<engine::Transform> autoHarvesterPanel;
    engine::Ref<engine::GameObject> debarkerBand;
    engine::Ref<engine::GameObject> cantBand;
    engine::Ref<engine::GameObject> resawBand;

    engine::Ref<engine::Transform> gearIcon;
    engine::Ref<engine::Animation> gearIconAnim;
    engine::EaseCurve gearIconSizeCurve;

    engine::Ref<engine::Text> debarkerInputText;
    engine::Ref<engine::Text> debarkerOutputText;
    engine::Ref<engine::Text> cantingInputText;
    engine::Ref<engine::Text> cantingOutputText;
    engine::Ref<engine::Text> resawInputText;
    engine::Ref<engine::Text> resawOutputText;

    static void Describe(engine::TypeBuilder<PopupUI>& t);

    UIViewer* viewer() const { return viewer_.Get(); }
    // The panel on show, when one is.
    std::optional<Panel> Open() const { return open_; }
    size_t Waiting() const { return waiting_.size(); }

    // A dropped gear whose "GearCollect" step has just started. `arrived` credits it when the
    // gear icon reaches the counter (the gear's own Item::Arrived).
    void ShowGearPanel(engine::Component* gear, Action arrived = {});
    void ShowMagnetPanel();
    void HideMagnetPanel();

    void HideDebarkerPanel();
    void HideCantPanel();
    void HideResawPanel();
    void HidePlanterPanel();
    void HideHousePanel();
    void HideForkliftPanel();
    void HideAutoHarvesterPanel();
    void HideGearPanel() { GoToCurrencyPanel(); }
    void GoToCurrencyPanel();

    // Handler of the tutorial's step starts.
    void HandleStepStarted(const TutorialStepView& step);

    void Awake() override;
    void Start() override;

private:
    struct Request {
        Panel panel;
        std::string step;  // the tutorial step that asked, if any
        engine::Ref<engine::Component> gear;
        Action arrived;
    };
    void Ask(Request r);
    bool TryOpen(const Request& r);
    void Close(Panel panel, const char* completes);
    void Closed(Panel panel);
    void OpenNext();
    engine::Transform* PanelOf(Panel p) const;
    engine::GameObject* BandOf(Panel p) const;
    void SetRates();

    engine::Ref<UIViewer> viewer_;
    std::optional<Panel> open_;
    bool closing_ = false;
    std::vector<Request> waiting_;
    engine::Ref<engine::Component> gearItem;
    Action gearArrived_;
    engine::Vector2 gearIconSize_{0, 0};
    engine::Vector3 gearIconPosition_{0, 0, 0};
};
