/*
 * Implements the widgets that need more than a line: Pagination adds a toggle per call,
 * BScrollPanelResize computes a square item size once in Awake, and ObjectSizeController tweens
 * the Z scale. They share no state.
 */
#include "game/foundation/ui/SmallWidgets.h"

#include <cmath>

#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"

TY_REGISTER(TextAnimationReceiver);
TY_REGISTER(Pagination);
TY_REGISTER(BScrollPanelResize);
TY_REGISTER(ObjectSizeController);

void Pagination::AddPage() {
    engine::GameObject* slot = engine::Instantiate(std::string_view(kSlotTemplate), transform());
    if (!slot) return;  // the load said why
    auto* toggle = slot->GetComponent<engine::Toggle>();
    if (!toggle) {
        engine::Log::Error("Pagination: '{}' has no Toggle", kSlotTemplate);
        return;
    }
    if (engine::ToggleGroup* group = toggleGroup.Get()) toggle->SetGroup(group);
}

// Steps rather than a slope: 899 gives 1.0, 900 gives 2.8 and 1100 gives 3.5.
float BScrollPanelResize::Factor(float h) {
    if (h >= 1100) return 3.5f;
    if (h >= 900) return 2.8f;
    return 1.0f;
}

void BScrollPanelResize::Awake() {
    rectTransform = transform();
    simpleScroll = GetComponentInChildren<engine::ScrollSnap>(true);
    // Layout has to be current before the height is read.
    engine::ui::Refresh(transform());
    height = engine::ui::RectSize(transform()).y;
    // With height 1000 and rate 0.1 the margins take 2.8 * 100 = 280, leaving 720; a rate of 0.4
    // gives -120, which the check below turns away.
    size = height - Factor(height) * (height * sizeRate);
    engine::ScrollSnap* scroll = simpleScroll.Get();
    if (!scroll) return;
    if (!(size > 0) || !std::isfinite(size)) {
        engine::Log::Warning(
            "BScrollPanelResize '{}': height {} with rate {} leaves no room; items keep their size",
            gameObject()->name(), height, sizeRate);
        return;
    }
    scroll->SetItemSize({size, size});
}

void ObjectSizeController::ShrinkToNothing(Action OnComplete) {
    engine::Tween::Kill(transform());
    auto t = engine::Tween::ScaleZ(transform(), 0.0f, 0.25f);
    if (OnComplete) t.OnComplete(std::move(OnComplete));
}

void ObjectSizeController::GrowIntoExistence(float delay, Action OnComplete) {
    // Starts from the Z scale the object has now, so it can interrupt a shrink midway.
    engine::Tween::Kill(transform());
    auto t = engine::Tween::ScaleZ(transform(), 1.0f, 0.25f).SetDelay(delay);
    if (OnComplete) t.OnComplete(std::move(OnComplete));
}
