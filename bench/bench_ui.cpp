// UI layout, pointer raycasts and the camera brain on HUD-sized trees.
#include <benchmark/benchmark.h>

#include "engine/camera/CameraBrain.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {
// `n` buttons in panels of ten, each panel in a faded group, under one overlay canvas.
void BuildHud(int n) {
    auto* canvas = GameObject::Create("HUD")->AddComponent<Canvas>();
    Transform* panel = nullptr;
    for (int i = 0; i < n; ++i) {
        // The first pass always creates a panel, so every button has a parent even when n is below
        // ten.
        if (i % 10 == 0) {
            GameObject* p = ui::CreateRect("Panel", canvas->transform(), {1000, 180});
            // Ten rows, 180 apart, then the rows repeat: button 250 starts panel 25, which lands
            // in row 5 at y = 5 * 180 - 900 = 0. With 1000 buttons, ten panels overlap in each
            // row.
            p->transform()->rect().anchoredPosition = {0, static_cast<float>(i / 10 % 10) * 180.0f - 900, 0};
            p->AddComponent<CanvasGroup>()->SetAlpha(0.9f);
            panel = p->transform();
        }
        GameObject* b = ui::CreateRect("Button", panel, {90, 90});
        b->transform()->rect().anchoredPosition = {static_cast<float>(i % 10) * 100.0f - 450, 0, 0};
        b->AddComponent<Image>();
        b->AddComponent<Button>();
        ui::CreateRect("Label", b->transform(), {80, 40})->AddComponent<Text>()->text = "x";
    }
}

void BM_UILayout(benchmark::State& state) {
    // Engine and HUD are built outside the timed loop, so only Layout is measured.
    Engine engine;
    BuildHud(static_cast<int>(state.range(0)));
    UISystem& ui = UISystem::Get();
    for (auto _ : state) ui.Layout();
    // Counts buttons alone, so the reported rate leaves out the panels and labels laid out with
    // them.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UILayout)->Arg(100)->Arg(1000);

void BM_UIRaycast(benchmark::State& state) {
    Engine engine;
    BuildHud(static_cast<int>(state.range(0)));
    UISystem& ui = UISystem::Get();
    ui.Layout();
    UIHit hit;
    float x = 0;
    for (auto _ : state) {
        // Sweeps the pointer so that successive casts meet different buttons: x climbs by 7 up to
        // 1085, then returns to 0.
        x = x > 1080 ? 0 : x + 7;
        benchmark::DoNotOptimize(ui.RaycastNoLayout({x, 960}, hit));
    }
}
BENCHMARK(BM_UIRaycast)->Arg(100)->Arg(1000);

// A whole frame with a finger dragging across the HUD.
void BM_UIFrameWithTouch(benchmark::State& state) {
    Engine engine;
    BuildHud(static_cast<int>(state.range(0)));
    engine.input().BeginTouch(0, {100, 960});
    // Runs the frame in which the touch begins before timing starts, so the loop measures only
    // drag frames.
    engine.Step(1.0f / 60);
    float x = 100;
    for (auto _ : state) {
        x = x > 1000 ? 100 : x + 3;
        engine.input().MoveTouch(0, {x, 960});
        engine.Step(1.0f / 60);
    }
}
BENCHMARK(BM_UIFrameWithTouch)->Arg(300);

void BM_CameraBrain(benchmark::State& state) {
    Engine engine;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    GameObject* target = GameObject::Create("Loader");
    std::vector<VirtualCamera*> cams;
    for (int i = 0; i < state.range(0); ++i) {
        auto* v = GameObject::Create("Cam" + std::to_string(i))->AddComponent<VirtualCamera>();
        v->follow = target->transform();
        v->lookAt = target->transform();
        v->damping = {0.5f, 0.5f, 0.5f};
        cams.push_back(v);
    }
    CameraBrain& brain = CameraBrain::Get();
    int frame = 0;
    for (auto _ : state) {
        // The target moves each frame and jumps back from 99 to 0, so the damped cameras keep
        // having a distance to close.
        target->transform()->SetPosition({static_cast<float>(frame % 100), 0, 0});
        // Every 30th frame gives the next camera a priority above all those set earlier: frame 30
        // sets camera 1 to 40, frame 60 sets camera 2 to 70.
        if (++frame % 30 == 0) cams[static_cast<size_t>(frame / 30) % cams.size()]->priority = 10 + frame;
        brain.Step(1.0f / 60);
    }
}
BENCHMARK(BM_CameraBrain)->Arg(20);
}  // namespace
