// Frame rate of the window on a full map: 2,000 mesh renderers (trees, logs, planks, crates)
// and a full HUD at 540 x 960, under a virtual display when there is no real one. Reports
// frames per second, frame-time percentiles and the process's peak memory. With
// TY_BENCH_SCREENSHOT=FILE it also writes the last frame, to see what was measured.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"
#include "bench/MapRun.h"
#include "frontend/FrontEnd.h"

#ifndef TY_SOURCE_DIR
// Used when the build gives no source path: content is then looked up from the working directory.
#define TY_SOURCE_DIR "."
#endif

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

using bench::PeakMemoryMb;

// User plus system time of all threads since the process began. It can grow faster than wall time
// when several threads are busy, and callers use the difference of two readings.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The calling thread's CPU time: the game's own thread, where the frame's work is serial.
double ThreadCpuMs() {
    timespec t{};
    // This clock covers the calling thread alone, so both readings of a difference must come from
    // the same thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Position, angles and scale are local to `parent`. The renderer is returned so the caller can add
// materials and parts, as the trees do.
engine::MeshRenderer* Mesh(const char* name, engine::PrimitiveMesh mesh, Vector3 pos, Vector3 euler, Vector3 scale,
                           Color c, engine::Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalEulerAngles(euler);
    go->transform()->SetLocalScale(scale);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    r->material().color = c;
    return r;
}

// A yard of 2,000 renderers: a forest, log piles, plank stacks and crates around a mill.
void BuildMap() {
    // A fixed seed gives the same scatter in each run, so results can be compared.
    engine::Random::Seed(7);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 16, -20});
    cam->transform()->SetEulerAngles({35, 0, 0});
    auto* c = cam->AddComponent<engine::Camera>();
    c->fieldOfView = 55;
    c->farClipPlane = 250;

    engine::Transform* world = GameObject::Create("World")->transform();
    Mesh("Ground", engine::PrimitiveMesh::Plane, {0, 0, 20}, {0, 0, 0}, {12, 1, 12}, {0.42f, 0.62f, 0.28f, 1}, world);
    // Starts at one because the ground is a renderer too. With 900 trees, 500 logs and 400 planks
    // it reaches 1801, which leaves 199 crates.
    int count = 1;
    // 900 trees: composite trunk and crown.
    for (int i = 0; i < 900; ++i, ++count) {
        // A grid of 30 by 30 trees: x runs from -45 to 42 and z from 20 to 95.4, each shifted by
        // up to 0.8 so the rows don't look ruled.
        float x = -45 + static_cast<float>(i % 30) * 3.0f + engine::Random::Range(-0.8f, 0.8f);
        float z = 20 + static_cast<float>(i / 30) * 2.6f + engine::Random::Range(-0.8f, 0.8f);
        auto* r = Mesh("Tree", engine::PrimitiveMesh::Composite, {x, 0, z}, {0, engine::Random::Range(0.0f, 360.0f), 0},
                       {1, 1, 1}, {0.42f, 0.28f, 0.15f, 1}, world);
        // Mesh has set the first material, for the trunk. The one added here is index 1, which the
        // crown part names below.
        r->materials.push_back({});
        r->materials[1].color = {0.18f, 0.5f, 0.2f, 1};
        engine::MeshPart trunk;
        trunk.mesh = engine::PrimitiveMesh::Cylinder;
        trunk.position = {0, 1, 0};
        trunk.scale = {0.35f, 1, 0.35f};
        engine::MeshPart crown;
        crown.mesh = engine::PrimitiveMesh::Sphere;
        crown.position = {0, 2.8f, 0};
        crown.scale = {2, 2.2f, 2};
        crown.material = 1;
        // Two parts under one renderer: 900 trees count as 900 renderers but give 1,800 parts to
        // draw.
        r->parts = {trunk, crown};
    }
    // 500 logs in piles, 400 planks in stacks, 199 crates.
    for (int i = 0; i < 500; ++i, ++count)
        Mesh("Log", engine::PrimitiveMesh::Cylinder,
             {-18 + static_cast<float>(i % 10) * 0.7f + static_cast<float>((i / 50) % 5) * 8.0f,
              0.3f + static_cast<float>((i / 10) % 5) * 0.6f, 2 + static_cast<float>(i / 250) * 6.0f},
             {90, 0, 0}, {0.6f, 1.4f, 0.6f}, {0.63f, 0.44f, 0.24f, 1}, world);
    // Five stacks of 80, each 4 wide and 20 high. Plank 85 is column 1, layer 1, stack 1: x = 6 +
    // 1.1 + 5 = 12.1 and y = 0.3.
    for (int i = 0; i < 400; ++i, ++count)
        Mesh("Plank", engine::PrimitiveMesh::Cube,
             {6 + static_cast<float>(i % 4) * 1.1f + static_cast<float>((i / 80) % 5) * 5.0f,
              0.1f + static_cast<float>((i / 4) % 20) * 0.2f, -4},
             {0, 0, 0}, {1, 0.18f, 3}, {0.85f, 0.7f, 0.45f, 1}, world);
    // Runs on from the shared count, so the total stays at 2,000 if the numbers above change, as
    // long as they add up to less.
    for (; count < 2000; ++count)
        Mesh("Crate", engine::PrimitiveMesh::Cube,
             {engine::Random::Range(-25.0f, 25.0f), 0.5f, engine::Random::Range(-8.0f, 16.0f)},
             {0, engine::Random::Range(0.0f, 90.0f), 0}, {1, 1, 1}, {0.7f, 0.35f, 0.2f, 1}, world);
    // Twelve labels for the text mesh painter; they aren't mesh renderers and stay out of the
    // count.
    for (int i = 0; i < 12; ++i) {
        GameObject* l = GameObject::Create("Label", world);
        l->transform()->SetPosition({-18 + static_cast<float>(i) * 3.5f, 3.5f, 4});
        auto* t = l->AddComponent<engine::TextMesh>();
        t->text = "Station " + std::to_string(i + 1);
        t->size = 0.6f;
    }
}

// Both anchors and the pivot are the same point, so `pos` is the offset between matching points of
// parent and child. Anchor (1, 1) with (-30, -170) puts the top right corner 30 left of the
// parent's and 170 below it.
GameObject* Rect(const char* name, engine::Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = engine::ui::CreateRect(name, parent, size);
    auto& r = go->transform()->rect();
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.anchoredPosition = {pos.x, pos.y, 0};
    return go;
}

engine::Image* Img(GameObject* go, Color c) {
    auto* i = go->AddComponent<engine::Image>();
    i->color = c;
    return i;
}

engine::Text* Label(GameObject* parent, const std::string& s, float size) {
    GameObject* go = engine::ui::CreateRect("Text", parent->transform());
    // The text fills its parent, so its alignment works across the whole panel.
    engine::ui::Stretch(go->transform());
    auto* t = go->AddComponent<engine::Text>();
    t->text = s;
    t->fontSize = size;
    return t;
}

// Counters, level bar, task list, side buttons, joystick, timers and a clipped shop list.
void BuildHud() {
    GameObject* canvasGo = engine::ui::CreateRect("Canvas", nullptr);
    auto* canvas = canvasGo->AddComponent<engine::Canvas>();
    canvas->matchWidthOrHeight = 0.5f;
    engine::Transform* root = canvasGo->transform();
    const char* counters[] = {"12.5k", "340", "Lv 7"};
    // Panels start at x = 30, 370 and 710; at 320 wide they leave gaps of 20.
    for (int i = 0; i < 3; ++i) {
        GameObject* panel = Rect("Counter", root, {0, 1}, {30 + 340.0f * static_cast<float>(i), -30}, {320, 110});
        Img(panel, {0, 0, 0, 0.45f});
        Img(Rect("Icon", panel->transform(), {0, 0.5f}, {10, 0}, {90, 90}), {1, 0.8f, 0.2f, 1});
        Label(panel, counters[i], 60)->alignment = engine::TextAlignment::MiddleRight;
    }
    GameObject* bar = Rect("LevelBar", root, {0.5f, 1}, {0, -170}, {800, 50});
    Img(bar, {0.1f, 0.1f, 0.1f, 0.6f});
    auto* fill = Img(Rect("Fill", bar->transform(), {0, 0.5f}, {0, 0}, {800, 50}), {0.3f, 0.8f, 0.3f, 1});
    fill->type = engine::ImageType::Filled;
    fill->SetFillAmount(0.6f);
    GameObject* tasks = Rect("Tasks", root, {0, 1}, {30, -260}, {520, 300});
    Img(tasks, {0, 0, 0, 0.35f});
    Label(tasks, "Cut 20 trees  12/20\nSell 50 planks  31/50\nUpgrade the resaw", 40)->alignment =
        engine::TextAlignment::UpperLeft;
    // Four buttons on each side, at y = 300, 130, -40 and -210 from the middle. The pitch of 170
    // leaves 20 between buttons of 150.
    for (int i = 0; i < 8; ++i) {
        Vector2 anchor = i < 4 ? Vector2(0, 0.5f) : Vector2(1, 0.5f);
        float x = i < 4 ? 30.0f : -30.0f;
        GameObject* b = Rect("Button", root, anchor, {x, 300 - 170.0f * static_cast<float>(i % 4)}, {150, 150});
        Img(b, {0.95f, 0.6f, 0.15f, 1});
        Label(b, "x" + std::to_string(i + 2), 44);
    }
    GameObject* timer = Rect("Timer", root, {1, 1}, {-30, -170}, {120, 120});
    auto* radial = Img(timer, {1, 1, 1, 0.9f});
    radial->type = engine::ImageType::Filled;
    // A radial fill takes the painter through its triangle fan, which the plain panels don't
    // reach.
    radial->fillMethod = engine::FillMethod::Radial360;
    radial->SetFillAmount(0.4f);
    GameObject* view = Rect("Shop", root, {0.5f, 0}, {0, 420}, {900, 260});
    Img(view, {0.15f, 0.15f, 0.2f, 0.8f});
    // Clips the items below to the list's box, so the run also covers pushing and popping clip
    // rectangles.
    view->AddComponent<engine::RectMask>();
    // Items are 210 wide and start every 230. In the 900 wide view the fourth, from 710 to 920, is
    // cut by the edge, and the last six lie wholly outside.
    for (int i = 0; i < 10; ++i) {
        GameObject* item = Rect("Item", view->transform(), {0, 0.5f}, {20 + 230.0f * static_cast<float>(i), 0}, {210, 220});
        Img(item, {0.9f, 0.9f, 0.95f, 1});
        Label(item, "Skin " + std::to_string(i + 1), 36);
    }
    GameObject* stick = Rect("Joystick", root, {0.5f, 0}, {0, 120}, {260, 260});
    Img(stick, {1, 1, 1, 0.3f});
    Img(Rect("Handle", stick->transform(), {0.5f, 0.5f}, {0, 0}, {120, 120}), {1, 1, 1, 0.8f});
}

// Members are destroyed in reverse order, so the window goes before the engine it was opened on.
struct Run {
    engine::Engine engine;
    frontend::FrontEnd window;
    bool ok = false;
    std::string error;
    Run() {
        engine::Resources::SetRoot(std::string(TY_SOURCE_DIR) + "/content");
        engine::Application::SetHeadless(false);
        frontend::WindowOptions o;
        // Neither the display nor frame pacing may hold a frame back; otherwise the times would
        // show the waiting rather than the work.
        o.vsync = false;
        o.pace = false;
        o.audio = false;
        o.allowOffscreen = true;
        ok = window.Open(engine, o, error);
        // The scene is built only once the window is open. A failure leaves `ok` false with the
        // reason in `error`, and the benchmark then skips.
        if (!ok) return;
        BuildMap();
        BuildHud();
    }
    // Times one whole frame in wall milliseconds: events, game step and drawing. The step is a
    // fixed 1/60 s however long the frame took, so a slow machine simulates the same game time as
    // a fast one.
    double Frame(bool capture = false) {
        auto t0 = std::chrono::steady_clock::now();
        window.Poll();
        engine.Step(1.0f / 60.0f);
        window.Present(capture);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
};

void BM_FullMapFrame(benchmark::State& state) {
    Run run;
    if (!run.ok) {
        state.SkipWithError(("no window: " + run.error).c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) run.Frame();  // warm caches, shaders and textures
    std::vector<double> times;
    // Room for the fixed number of iterations, so the vector doesn't reallocate during the
    // measured loop.
    times.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        double ms = run.Frame();
        // Manual timing takes seconds and replaces the library's own clock, so the bookkeeping in
        // this loop isn't counted.
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
    }
    // One extra frame after the loop makes the capture, so its cost stays out of `times`.
    if (const char* shot = std::getenv("TY_BENCH_SCREENSHOT")) {
        run.Frame(true);
        std::string error;
        if (!run.window.WriteCapture(shot, error)) std::fprintf(stderr, "bench_frontend: %s\n", error.c_str());
    }
    // The percentiles and the maximum below index into `times` and need it in rising order.
    std::sort(times.begin(), times.end());
    // With 600 frames, 0.50 picks index 300 and 0.99 picks index 594; the min keeps a share of 1
    // inside the vector.
    auto pct = [&](double p) { return times[std::min(times.size() - 1, static_cast<size_t>(p * static_cast<double>(times.size())))]; };
    double total = 0;
    for (double t : times) total += t;
    const auto& s = run.window.stats();
    // Frames over total time, not the mean of each frame's rate, so slow frames weigh as much as
    // they last: 600 frames in 10 s is 60.
    state.counters["fps"] = static_cast<double>(times.size()) / (total / 1000.0);
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = times.back();
    state.counters["peak_MB"] = PeakMemoryMb();
    state.counters["renderers"] = s.renderers;
    state.counters["drawn"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["batches"] = s.batches;
    state.counters["tris"] = static_cast<double>(s.triangles);
    state.counters["shadow_tris"] = static_cast<double>(s.shadowTriangles);
    state.counters["ui_items"] = s.uiImages + s.uiTexts;
    state.SetLabel(run.window.rendererName() + " " + std::to_string(run.window.pixelWidth()) + "x" +
                   std::to_string(run.window.pixelHeight()));
}
// A fixed count rather than one the library picks, so each run measures the same stretch of the
// scene.
BENCHMARK(BM_FullMapFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

// A map as the player sees it: the real scene, HUD and screens, the loader driving and the
// mill working, with `extraPieces` more wood pieces stacked and strewn in the yard.
void MapWindowFrames(benchmark::State& state, const std::string& map, int extraPieces) {
    bench::MapRun run(map, false);
    frontend::FrontEnd window;
    frontend::WindowOptions o;
    o.vsync = false;
    o.pace = false;
    o.audio = false;
    o.allowOffscreen = true;
    std::string error;
    // The window opens on the engine that `run` owns. It is declared after `run`, so it is also
    // destroyed first when one of the early returns is taken.
    if (!window.Open(run.engine, o, error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    if (!run.Load()) {
        state.SkipWithError((map + " did not load").c_str());
        return;
    }
    run.FillYard(extraPieces);
    // Sums over each call of frame(), the unmeasured ones included, split at t1: polling and the
    // game step on one side, drawing on the other.
    double tStep = 0, tPresent = 0;
    auto frame = [&](bool capture = false) {
        auto t0 = std::chrono::steady_clock::now();
        window.Poll();
        run.Frame();
        auto t1 = std::chrono::steady_clock::now();
        window.Present(capture);
        auto t2 = std::chrono::steady_clock::now();
        tStep += std::chrono::duration<double, std::milli>(t1 - t0).count();
        tPresent += std::chrono::duration<double, std::milli>(t2 - t1).count();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    // Most of a first round unseen, so the measured frames hold the next round's start: the
    // loader then takes what the machines made in the first.
    for (int i = 0; i < 600; ++i) run.Frame();
    // The rounds above ran without drawing. These go through the window, so work done at first
    // use, such as making textures, falls outside the measured frames.
    for (int i = 0; i < 60; ++i) frame();
    // Starting values, read after the warm-up: the counters report the growth from here, and the
    // check at the end needs both to have grown.
    const int outputs = run.outputsTaken;
    const int money = run.Money();
    std::vector<double> times;
    int kept = 0;
    double redrawn = 0;
    // Both CPU clocks are read right before the loop and again right after it, ahead of the
    // capture and the sorting.
    const double cpu0 = ProcessCpuMs();
    const double main0 = ThreadCpuMs();
    for (auto _ : state) {
        double ms = frame();
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        kept += window.stats().shadowKept ? 1 : 0;
        redrawn += static_cast<double>(window.stats().shadowRedrawn);
    }
    // Every thread's CPU time, the renderer's too: steadier than wall time on a busy machine.
    const double cpuPerFrame = (ProcessCpuMs() - cpu0) / static_cast<double>(std::max<size_t>(times.size(), 1));
    // The game thread alone. What cpu_ms shows beyond this was spent on other threads. The max
    // avoids dividing by zero when no frame ran.
    const double mainPerFrame = (ThreadCpuMs() - main0) / static_cast<double>(std::max<size_t>(times.size(), 1));
    // The variable is a prefix here: "shot" becomes shot-Map_1.png, or shot-Map_1-yard.png with
    // extra pieces, so benchmarks run in one go don't overwrite each other's picture.
    if (const char* shot = std::getenv("TY_BENCH_SCREENSHOT")) {
        frame(true);
        if (!window.WriteCapture(shot + ("-" + map) + (extraPieces ? "-yard.png" : ".png"), error))
            std::fprintf(stderr, "bench_frontend: %s\n", error.c_str());
    }
    std::sort(times.begin(), times.end());
    auto pct = [&](double p) { return times[std::min(times.size() - 1, static_cast<size_t>(p * static_cast<double>(times.size())))]; };
    const auto& s = window.stats();
    // Counters taken from `s` describe the window's state after the last frame, while those built
    // from `times`, `kept` and `redrawn` cover all measured frames.
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = times.back();
    state.counters["cpu_ms"] = cpuPerFrame;
    state.counters["main_cpu_ms"] = mainPerFrame;
    state.counters["step_ms"] = tStep / static_cast<double>(times.size() + 61);
    state.counters["present_ms"] = tPresent / static_cast<double>(times.size() + 61);
    state.counters["peak_MB"] = PeakMemoryMb();
    state.counters["renderers"] = s.renderers;
    state.counters["drawn"] = s.instances;
    state.counters["batches"] = s.batches;
    state.counters["tris"] = static_cast<double>(s.triangles);
    state.counters["shadow_tris"] = static_cast<double>(s.shadowTriangles);
    state.counters["draws"] = s.draws;
    state.counters["shadow_draws"] = s.shadowDraws;
    state.counters["casters"] = s.shadowCasters;
    state.counters["shadow_kept"] = kept;  // frames that reused the shadow map
    state.counters["static_casters"] = s.staticCasters;
    state.counters["kept_redrawn"] = redrawn / static_cast<double>(std::max<size_t>(times.size(), 1));  // texels a frame
    // Growth since the baseline, so what the mill made during the warm-up isn't counted.
    state.counters["outputs"] = run.outputsTaken - outputs;
    state.counters["money"] = run.Money() - money;
    state.SetLabel(window.rendererName() + " " + std::to_string(window.pixelWidth()) + "x" +
                   std::to_string(window.pixelHeight()));
    // `s` refers to the window's own statistics, so it is read before this point.
    window.Close();
    // An idle mill draws less than a working one: such a run measured the wrong thing.
    if (run.outputsTaken <= outputs || run.Money() <= money)
        state.SkipWithError(("the mill stopped: " + std::to_string(run.outputsTaken - outputs) + " outputs taken and " +
                             std::to_string(run.Money() - money) + " money collected over the measured frames")
                                .c_str());
}

// Each map in play, as it is.
void BM_MapWindowFrame(benchmark::State& state, const std::string& map) { MapWindowFrames(state, map, 0); }
// Each map is registered under its own name, so one can be picked with a filter, and a map that is
// skipped doesn't stop the others.
BENCHMARK_CAPTURE(BM_MapWindowFrame, Map_1, std::string("Map_1"))->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapWindowFrame, Map_2, std::string("Map_2"))->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapWindowFrame, Map_3, std::string("Map_3"))->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapWindowFrame, Map_4, std::string("Map_4"))->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

// The full yard: Map_1 with 2,000 more pieces, every machine working.
void BM_Map1FullYardWindowFrame(benchmark::State& state) { MapWindowFrames(state, "Map_1", 2000); }
// Same frame count as the plain maps, so its numbers can be set beside those of Map_1.
BENCHMARK(BM_Map1FullYardWindowFrame)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // No display: run again under a virtual one.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("TY_UNDER_XVFB")) {
        // Having neither a display nor the tool counts as a skip, with exit code 0, so a script
        // that runs the benchmarks doesn't fail on such a machine.
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            std::printf("bench_frontend: skipped: no display and no xvfb-run (scripts/install-deps installs xvfb)\n");
            return 0;
        }
        // Inherited by the new process, where it stops the test above from starting yet another
        // virtual display if no display variable is set there.
        setenv("TY_UNDER_XVFB", "1", 1);
        // "-a" picks a free display number, so several runs can go side by side. The casts are
        // there because execvp takes pointers to non-const characters.
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x1024x24")};
        // Resolved to a real path now: once xvfb-run has replaced this process, the link would
        // name that program instead.
        std::string self = "/proc/self/exe";
        char path[4096] = {};
        // readlink writes no terminating zero; the cleared buffer and the byte held back supply
        // it.
        ssize_t n = readlink(self.c_str(), path, sizeof path - 1);
        // `path` is an array in this same block, so the pointer stays good until execvp. If the
        // link can't be read, the name the program was started with has to do.
        args.push_back(n > 0 ? path : argv[0]);
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        // execvp finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        // Returns only on failure; on success the lines below don't run and the exit code is that
        // of the new program.
        execvp("xvfb-run", args.data());
        std::perror("bench_frontend: xvfb-run");
        return 1;
    }
    // Takes the library's own flags out of argv. A run under the virtual display gets them too,
    // since the arguments were passed on above.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
