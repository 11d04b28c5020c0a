#pragma once
// The offer popup: one screen with a named panel per kind of world offer. The shown panel's
// ad button broadcasts the offer id that opened it; only the offer with that id asks for the video.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/UIViewer.h"

class RVPopupPanelController : public engine::Component {
public:
    engine::Ref<engine::Button> _adButton;

    static void Describe(engine::TypeBuilder<RVPopupPanelController>& t) {
        t.Field("_adButton", &RVPopupPanelController::_adButton);
    }

    void ShowPanel();
    void DisableButton();
    bool ButtonPressable() const { return !_adButton || _adButton->interactable; }
};

class RVPopupUI : public Singleton<RVPopupUI> {
public:
    engine::Event<int> OnReward;
    std::vector<engine::Ref<RVPopupPanelController>> panels;
    std::vector<engine::Ref<engine::Text>> texts;

    static void Describe(engine::TypeBuilder<RVPopupUI>& t) {
        t.Field("panels", &RVPopupUI::panels);
        t.Field("texts", &RVPopupUI::texts);
        t.Method("GetReward", &RVPopupUI::GetReward);
        t.Method("HidePanel", &RVPopupUI::HidePanel);
    }

    void Awake() override;

    void ShowPanel(const std::string& _name, int rvId, const std::string& _text);
    void HidePanel();
    void GetReward();

    RVPopupPanelController* Panel() const { return panel.Get(); }
    int RvId() const { return rvId; }
    UIViewer* Viewer() const { return viewer.Get(); }

private:
    void HideAllPanels();

    engine::Ref<UIViewer> viewer;
    engine::Ref<RVPopupPanelController> panel;
    int rvId = 0;
};
