#pragma once
// Rows and columns: a layout group places its active rect children one after another, from
// the top left inside its padding, before the frame's layout pass.
#include "engine/core/FieldCodecs.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void Describe(TypeBuilder<RectOffset>& t) {
        t.Field("left", &RectOffset::left);
        t.Field("right", &RectOffset::right);
        t.Field("top", &RectOffset::top);
        t.Field("bottom", &RectOffset::bottom);
    }
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAlignment childAlignment = TextAlignment::UpperLeft;
    bool controlChildWidth = false;   // row: share the width; column: fill it
    bool controlChildHeight = false;  // row: fill the height; column: share it
    bool fitContent = false;          // grow or shrink along the axis to hold the children
    bool reverseArrangement = false;

    virtual bool vertical() const = 0;
    void Arrange();
    void Awake() override;

protected:
    template <typename T>
    static void DescribeLayout(TypeBuilder<T>& t) {
        t.Field("padding", &LayoutGroup::padding);
        t.Field("spacing", &LayoutGroup::spacing);
        t.Field("childAlignment", &LayoutGroup::childAlignment);
        t.Field("controlChildWidth", &LayoutGroup::controlChildWidth);
        t.Field("controlChildHeight", &LayoutGroup::controlChildHeight);
        t.Field("fitContent", &LayoutGroup::fitContent);
        t.Field("reverseArrangement", &LayoutGroup::reverseArrangement);
    }
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    static void Describe(TypeBuilder<HorizontalLayoutGroup>& t) { DescribeLayout(t); }
    bool vertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    static void Describe(TypeBuilder<VerticalLayoutGroup>& t) { DescribeLayout(t); }
    bool vertical() const override { return true; }
};

}  // namespace engine
