#pragma once
// Things the front end paints inside a canvas: images (plain or filled) and text.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    void Awake() override;

protected:
    template <typename T>
    static void DescribeGraphic(TypeBuilder<T>& t) {
        t.Field("color", &Graphic::color);
        t.Field("raycastTarget", &Graphic::raycastTarget);
    }
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts. Horizontal: Left/Right; vertical: Bottom/Top; radial: any side.
enum class FillOrigin { Bottom, Right, Top, Left };

class Image : public Graphic {
public:
    AssetPath sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    bool preserveAspect = false;

    static void Describe(TypeBuilder<Image>& t) {
        DescribeGraphic(t);
        t.Field("sprite", &Image::sprite);
        t.Field("imageType", &Image::type);  // "type" names the component in content files
        t.Field("fillMethod", &Image::fillMethod);
        t.Field("fillOrigin", &Image::fillOrigin);
        t.Field("fillAmount", &Image::fillAmount_);
        t.Field("fillClockwise", &Image::fillClockwise);
        t.Field("preserveAspect", &Image::preserveAspect);
    }

    float fillAmount() const { return std::isfinite(fillAmount_) ? std::clamp(fillAmount_, 0.0f, 1.0f) : 0.0f; }
    // Clamped to 0..1; a non-finite value is refused (logged).
    void SetFillAmount(float f);

    // Whether a point given in 0..1 across the rectangle is painted (always, for a simple image).
    bool IsFilledAt(Vector2 normalized) const;
    // The painted part of the rectangle, in 0..1 across it: a rectangle for linear fills, a fan
    // around its first point (the centre) for radial fills. Empty when nothing shows.
    std::vector<Vector2> FillShape() const;
    // The painted part in local space for linear fills and simple images.
    ui::Rect FilledRect() const;

private:
    float fillAmount_ = 1;
};

enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 36;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    AssetPath font;

    Text() { raycastTarget = false; }  // labels don't swallow taps meant for what's below

    static void Describe(TypeBuilder<Text>& t) {
        DescribeGraphic(t);
        t.Field("text", &Text::text);
        t.Field("fontSize", &Text::fontSize);
        t.Field("alignment", &Text::alignment);
        t.Field("font", &Text::font);
    }
    void SetText(std::string s) { text = std::move(s); }
};

}  // namespace engine

TY_ENUM(engine::ImageType, {engine::ImageType::Simple, "Simple"}, {engine::ImageType::Filled, "Filled"});
TY_ENUM(engine::FillMethod, {engine::FillMethod::Horizontal, "Horizontal"}, {engine::FillMethod::Vertical, "Vertical"},
        {engine::FillMethod::Radial360, "Radial360"});
TY_ENUM(engine::FillOrigin, {engine::FillOrigin::Bottom, "Bottom"}, {engine::FillOrigin::Right, "Right"},
        {engine::FillOrigin::Top, "Top"}, {engine::FillOrigin::Left, "Left"});
TY_ENUM(engine::TextAlignment, {engine::TextAlignment::UpperLeft, "UpperLeft"},
        {engine::TextAlignment::UpperCenter, "UpperCenter"}, {engine::TextAlignment::UpperRight, "UpperRight"},
        {engine::TextAlignment::MiddleLeft, "MiddleLeft"}, {engine::TextAlignment::MiddleCenter, "MiddleCenter"},
        {engine::TextAlignment::MiddleRight, "MiddleRight"}, {engine::TextAlignment::LowerLeft, "LowerLeft"},
        {engine::TextAlignment::LowerCenter, "LowerCenter"}, {engine::TextAlignment::LowerRight, "LowerRight"});
