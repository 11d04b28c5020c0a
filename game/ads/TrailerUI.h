#pragma once
// The trailer rental offer. Every player owns the trailer, so the trailer point's zone never
// opens it; the point closes it at every hitch.
#include "game/foundation/ui/UIViewer.h"

class TrailerUI : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TrailerUI>& t) {
        t.Method("Show", &TrailerUI::Show);
        t.Method("Hide", &TrailerUI::Hide);
        t.Method("OnAdButtonClick", &TrailerUI::OnAdButtonClick);
    }
    void Awake() override;
    // Stops the vehicle and opens the offer.
    void Show();
    void Hide();
    void OnAdButtonClick();

private:
    engine::Ref<UIViewer> viewer;
};

// An auto-sell offer screen that the scene may open; its video grants nothing.
class AutoSellUI : public engine::Component {
public:
    engine::Event<> OnTaked;
    engine::Ref<engine::Transform> panel;

    static void Describe(engine::TypeBuilder<AutoSellUI>& t) {
        t.Field("panel", &AutoSellUI::panel);
        t.Method("Show", &AutoSellUI::Show);
        t.Method("Hide", &AutoSellUI::Hide);
        t.Method("OnAdButtonClick", &AutoSellUI::OnAdButtonClick);
    }
    void Awake() override;
    void Show();
    void Hide();
    void OnAdButtonClick();

private:
    engine::Ref<engine::Canvas> canvas;
};
