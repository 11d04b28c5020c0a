/*
 * Opens the popup on the panel whose object name matches the request and keeps the offer id until
 * its button is pressed. ShowPanel has to run before GetReward, which raises OnReward with the id
 * stored last and does nothing without an active, pressable panel.
 */
#include "game/ads/RVPopupUI.h"

TY_REGISTER(RVPopupPanelController);
TY_REGISTER(RVPopupUI);

void RVPopupPanelController::ShowPanel() {
    if (engine::Button* b = _adButton.Get()) b->interactable = true;
}

void RVPopupPanelController::DisableButton() {
    if (engine::Button* b = _adButton.Get()) b->interactable = false;
}

void RVPopupUI::Awake() {
    if (auto* v = gameObject()->GetComponent<UIViewer>()) viewer = engine::Ref<UIViewer>(v);
    HideAllPanels();
}

void RVPopupUI::HideAllPanels() {
    for (const auto& ref : panels)
        if (RVPopupPanelController* p = ref.Get()) p->gameObject()->SetActive(false);
    panel.Reset();
}

void RVPopupUI::ShowPanel(const std::string& _name, int id, const std::string& _text) {
    HideAllPanels();
    for (const auto& ref : panels) {
        if (RVPopupPanelController* p = ref.Get(); p && p->gameObject()->name() == _name) {
            panel = ref;
            break;
        }
    }
    rvId = id;
    for (const auto& ref : texts) {
        // The label only has to contain the panel's name, and the first match takes the text.
        if (engine::Text* t = ref.Get(); t && t->gameObject()->name().find(_name) != std::string::npos) {
            t->SetText(_text);
            break;
        }
    }
    RVPopupPanelController* p = panel.Get();
    if (!p) {
        engine::Log::Warning("RVPopupUI: no panel named '{}'", _name);
        return;
    }
    UIViewer* v = viewer.Get();
    if (v && v->ShowView()) {
        // The button is turned on again here because GetReward turned it off. If ShowView refuses,
        // the panel stays inactive and GetReward returns early.
        p->ShowPanel();
        p->gameObject()->SetActive(true);
    }
}

void RVPopupUI::HidePanel() {
    if (UIViewer* v = viewer.Get()) v->HideView();
    HideAllPanels();
}

void RVPopupUI::GetReward() {
    RVPopupPanelController* p = panel.Get();
    if (!p || !p->gameObject()->activeSelf() || !p->ButtonPressable()) return;
    // The button stays off until the next ShowPanel: a second press can't ask for a second video.
    p->DisableButton();
    OnReward.Raise(rvId);
}
