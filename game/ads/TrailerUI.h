#pragma once
// The trailer rental screen. Every player owns the trailer, so nothing opens it; the trailer
// point still closes it when it connects.
#include "game/foundation/ui/UIViewer.h"

class TrailerUI : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TrailerUI>& t) { t.Method("Hide", &TrailerUI::Hide); }
    void Awake() override;
    void Hide();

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
