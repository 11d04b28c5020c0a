/*
 * Holds one tween step as plain data: Type decides whether the vector pair or the value pair is
 * used, and Describe registers every field by name. UIViewer starts all steps of a list together,
 * so their order in time comes from Delay alone.
 */
#pragma once
// One step of a screen's show or hide animation, laid out in content: what moves, how, when.
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTypes.h"

enum class UITransitionType { None = 0, Position = 1, Rotation = 2, Scale = 3, Value = 4 };

// A new type also needs a case in UIViewer's Play, whose default does nothing.
TY_ENUM(UITransitionType, {UITransitionType::None, "None"}, {UITransitionType::Position, "Position"},
        {UITransitionType::Rotation, "Rotation"}, {UITransitionType::Scale, "Scale"},
        {UITransitionType::Value, "Value"});

struct UIElement {
    // Empty: the element is skipped.
    engine::Ref<engine::Transform> Transform;
    // None starts no tween: the object is activated and a flagged step reports its end at once.
    UITransitionType Type = UITransitionType::None;
    // Its end reports the end of the whole animation.
    bool IsCallback = false;
    engine::Ease Ease = engine::Ease::OutQuad;
    engine::UpdateType UpdateType = engine::UpdateType::Normal;
    bool UnscaledTime = false;
    float Duration = 0.2f;
    // The start pose is applied before the wait, so the object already stands there while the
    // delay runs.
    float Delay = 0;
    engine::Vector3 StartVector{0, 0, 0};
    engine::Vector3 TargetVector{0, 0, 0};
    // The alpha of the object's CanvasGroup; the defaults fade it in from 0 to 1.
    float StartValue = 0;
    float TargetValue = 1;

    bool IsValue() const { return Type == UITransitionType::Value; }
    bool IsNone() const { return Type == UITransitionType::None; }
    bool IsVector() const {
        return Type == UITransitionType::Position || Type == UITransitionType::Rotation ||
               Type == UITransitionType::Scale;
    }

    static void Describe(engine::TypeBuilder<UIElement>& t) {
        t.Field("Transform", &UIElement::Transform);
        t.Field("Type", &UIElement::Type);
        t.Field("IsCallback", &UIElement::IsCallback);
        t.Field("Ease", &UIElement::Ease);
        t.Field("UpdateType", &UIElement::UpdateType);
        t.Field("UnscaledTime", &UIElement::UnscaledTime);
        t.Field("Duration", &UIElement::Duration);
        t.Field("Delay", &UIElement::Delay);
        t.Field("StartVector", &UIElement::StartVector);
        t.Field("TargetVector", &UIElement::TargetVector);
        t.Field("StartValue", &UIElement::StartValue);
        t.Field("TargetValue", &UIElement::TargetValue);
    }
};
