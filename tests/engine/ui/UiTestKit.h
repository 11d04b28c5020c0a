#pragma once
// Small builders for UI tests: overlay canvases, rects, buttons, taps and drags.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace uikit {

using namespace engine;

constexpr float kDt = 1.0f / 60;

inline Canvas* MakeCanvas(const std::string& name, int order = 0) {
    auto* c = GameObject::Create(name)->AddComponent<Canvas>();
    c->sortingOrder = order;
    return c;
}

// A rect under `parent`: anchors, pivot, anchored position and size in one go.
inline GameObject* Box(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                       Vector2 pos, Vector2 size) {
    GameObject* go = ui::CreateRect(name, parent, size);
    RectData& d = go->transform()->rect();
    d.anchorMin = anchorMin;
    d.anchorMax = anchorMax;
    d.pivot = pivot;
    d.anchoredPosition = Vector3(pos, 0);
    return go;
}

// A button of `size` centred at `center` (canvas units from the canvas's bottom left).
inline Button* MakeButton(const std::string& name, Transform* parent, Vector2 center, Vector2 size, int* clicks = nullptr) {
    GameObject* go = Box(name, parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, center, size);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    if (clicks) (void)b->onClick.Subscribe(b, [clicks] { ++*clicks; });
    return b;
}

inline void Tap(Engine& e, Vector2 p, int finger = 0) {
    e.input().BeginTouch(finger, p);
    e.Step(kDt);
    e.input().EndTouch(finger);
    e.Step(kDt);
}

// Presses at `from`, moves to `to` over `steps` frames, lifts.
inline void Drag(Engine& e, Vector2 from, Vector2 to, int steps = 6, int finger = 0) {
    e.input().BeginTouch(finger, from);
    e.Step(kDt);
    for (int i = 1; i <= steps; ++i) {
        e.input().MoveTouch(finger, glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)));
        e.Step(kDt);
    }
    e.input().EndTouch(finger);
    e.Step(kDt);
}

// World-space canvases and the touch camera cast through the main camera.
inline void WireMainCamera() {
    UISystem::Get().SetRayProvider([](Vector2 p, ScreenRay& out) {
        Camera* c = Camera::main();
        if (!c) return false;
        Ray r = c->ScreenPointToRay(p);
        out = {r.origin, r.direction};
        return true;
    });
}

inline void ExpectRect(const ui::Rect& r, Vector2 min, Vector2 size, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

}  // namespace uikit
