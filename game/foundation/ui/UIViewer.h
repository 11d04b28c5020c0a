#pragma once
// Opens and closes a screen's canvas by playing its show or hide list of tween steps. The
// screen classes decide what else happens; the viewer toggles the canvas, plays the steps,
// taps a light haptic on opening and reports the end through an optional callback.
#include <functional>
#include <vector>

#include "engine/ui/Canvas.h"
#include "game/foundation/ui/UIElement.h"

class UIViewer : public engine::Component {
public:
    using Action = std::function<void()>;

    std::vector<UIElement> showElements;
    std::vector<UIElement> hideElements;

    static void Describe(engine::TypeBuilder<UIViewer>& t) {
        t.Field("showElements", &UIViewer::showElements);
        t.Field("hideElements", &UIViewer::hideElements);
        t.Method("ShowViewContent", &UIViewer::ShowViewContent);
        t.Method("HideView", static_cast<void (UIViewer::*)()>(&UIViewer::HideView));
    }

    bool IsShow() const { return isShow; }
    engine::Canvas* canvas() const { return canvas_.Get(); }

    // False, and nothing else, when already shown.
    bool ShowView();
    bool ShowView(Action callback);
    // For buttons.
    void ShowViewContent() { ShowView(); }
    // Always plays the hide list, also on a hidden screen.
    void HideView();
    void HideView(Action callback);

    // Starts every element of the list; each flagged element's end calls `callback`.
    void SetAnimations(const std::vector<UIElement>& elements, Action callback);

    void Awake() override;

private:
    void SetCanvas(bool on);
    void Play(const UIElement& e, const Action& callback);

    engine::Ref<engine::Canvas> canvas_;
    bool isShow = false;
};
