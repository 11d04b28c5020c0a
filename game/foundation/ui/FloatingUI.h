#pragma once
// The one-line toast that rises and fades, for refusals and hints ("Not Enough Money!").
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"

class FloatingUI : public Singleton<FloatingUI> {
public:
    float duration = 1.2f;  // seconds of the rise
    engine::Ref<engine::Transform> panel;
    engine::Ref<engine::Text> context;

    static void Describe(engine::TypeBuilder<FloatingUI>& t) {
        t.Field("duration", &FloatingUI::duration);
        t.Field("panel", &FloatingUI::panel);
        t.Field("context", &FloatingUI::context);
    }

    // Every caller passes 150 and 0. The same text while it rises is ignored; anything else
    // (also the same text once it has started to fade) replaces it and stays its full time.
    void Show(const std::string& text, float targetY, float startY);

    bool IsShowing() const;
    bool IsFading() const { return fading_; }
    const std::string& CurrentText() const;

    void Awake() override;

private:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    bool fading_ = false;
};
