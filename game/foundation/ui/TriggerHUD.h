#pragma once
// The fill bar that pops up over an interaction zone while the vehicle stands still in it.
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

class TriggerHUD : public engine::Component {
public:
    engine::Ref<engine::Transform> barView;  // scaled in and out
    engine::Ref<engine::Image> fill;         // its fill amount is the progress

    static void Describe(engine::TypeBuilder<TriggerHUD>& t) {
        t.Field("barView", &TriggerHUD::barView);
        t.Field("fill", &TriggerHUD::fill);
    }

    bool IsShow() const { return isShow; }
    engine::Canvas* canvas() const { return canvas_.Get(); }

    void Show();
    void Hide();
    // Shows the bar (once) and fills it to value / maxValue.
    void SetCooldown(float value, float maxValue);

    void Awake() override;

private:
    engine::Ref<engine::Canvas> canvas_;
    bool isShow = false;
    bool warnedMax_ = false;
};
