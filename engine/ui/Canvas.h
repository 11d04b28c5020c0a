#pragma once
// Canvases (the roots of UI trees), canvas groups and rect masks.
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

namespace engine {

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    // 0 = follow the width, 1 = follow the height (blended in log space).
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // constant pixel size mode
    int sortingOrder = 0;
    // A nested canvas with this set draws as its own layer at its own sorting order.
    bool overrideSorting = false;

    static void Describe(TypeBuilder<Canvas>& t) {
        t.Field("renderMode", &Canvas::renderMode);
        t.Field("scaleMode", &Canvas::scaleMode);
        t.Field("referenceResolution", &Canvas::referenceResolution);
        t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
        t.Field("scaleFactor", &Canvas::scaleFactor);
        t.Field("sortingOrder", &Canvas::sortingOrder);
        t.Field("overrideSorting", &Canvas::overrideSorting);
    }

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Canvas units -> pixels, from the root canvas and the UI service's screen.
    float ScaleFactor() const;
    bool isOverlay() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Fades and gates everything under it. Alpha multiplies down the tree unless a group
// ignores its parents.
class CanvasGroup : public Component {
public:
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Describe(TypeBuilder<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha_);
        t.Field("interactable", &CanvasGroup::interactable);
        t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
        t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }

    float alpha() const { return std::clamp(alpha_, 0.0f, 1.0f); }
    // Clamped to 0..1; a non-finite value is refused (logged).
    void SetAlpha(float a);

private:
    float alpha_ = 1;
};

// Clips drawing and pointer hits of everything under it to its rectangle.
class RectMask : public Component {
public:
    static void Describe(TypeBuilder<RectMask>&) {}
    void Awake() override;
};

namespace ui {
// Product of the canvas-group alphas above (and on) the object.
float GroupAlpha(const GameObject* go);
// No enabled canvas group above (or on) the object turns interaction or raycasts off.
bool GroupsAllowInteraction(const GameObject* go);
bool GroupsBlockRaycasts(const GameObject* go);
}  // namespace ui

}  // namespace engine

TY_ENUM(engine::CanvasRenderMode, {engine::CanvasRenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
        {engine::CanvasRenderMode::WorldSpace, "WorldSpace"});
TY_ENUM(engine::CanvasScaleMode, {engine::CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {engine::CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"});
