#pragma once
// Small self-contained widgets: loading dots, page dots, a paged list that fits its items to its
// height, and an object that flattens and restores itself along its depth.
#include <functional>

#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Selectable.h"

// Animated loading dots; the calls come from events of an animation clip on the object.
class TextAnimationReceiver : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TextAnimationReceiver>& t) {
        t.Method("OneDot", &TextAnimationReceiver::OneDot);
        t.Method("TwoDot", &TextAnimationReceiver::TwoDot);
        t.Method("ThreeDot", &TextAnimationReceiver::ThreeDot);
    }
    void OneDot() { Set("."); }
    void TwoDot() { Set(".."); }
    void ThreeDot() { Set("..."); }
    void Awake() override { _text = GetComponent<engine::Text>(); }

private:
    void Set(const char* dots) {
        if (engine::Text* t = _text.Get()) t->SetText(dots);
    }
    engine::Ref<engine::Text> _text;
};

// Page dots of a paged list: one toggle per page.
class Pagination : public engine::Component {
public:
    static constexpr const char* kSlotTemplate = "Prefabs/UI/PaginationSlot";
    static void Describe(engine::TypeBuilder<Pagination>& t) { t.Method("AddPage", &Pagination::AddPage); }

    engine::ToggleGroup* ToggleGroup() const { return toggleGroup.Get(); }
    void AddPage();
    void Awake() override { toggleGroup = GetComponent<engine::ToggleGroup>(); }

private:
    engine::Ref<engine::ToggleGroup> toggleGroup;
};

// Fits the item size of the paged list among its children to its own height, once.
class BScrollPanelResize : public engine::Component {
public:
    float sizeRate = 3;

    static void Describe(engine::TypeBuilder<BScrollPanelResize>& t) {
        t.Field("sizeRate", &BScrollPanelResize::sizeRate);
    }
    // How much of the height the margins take, by the height.
    static float Factor(float height);

    float Height() const { return height; }
    float Size() const { return size; }
    void Awake() override;

private:
    engine::Ref<engine::Transform> rectTransform;
    engine::Ref<engine::ScrollSnap> simpleScroll;
    float height = 0;
    float size = 0;
};

// Flattens an object along its local Z and brings it back; X and Y stay.
class ObjectSizeController : public engine::Component {
public:
    using Action = std::function<void()>;
    static void Describe(engine::TypeBuilder<ObjectSizeController>&) {}

    void ShrinkToNothing(Action OnComplete);
    void GrowIntoExistence(float delay, Action OnComplete);
};
