// Frame cost of the object model and the event raise.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
struct Mover : Component {
    float v = 0;
    // Reads the frame clock on each call, so this update costs a call and a float addition, where
    // the other two only bump a member.
    void Update() override { v += Time::deltaTime(); }
};
struct Spinner : Component {
    float a = 0;
    void Update() override { a += 1.0f; }
};
struct Counter : Component {
    int n = 0;
    void Update() override { ++n; }
};
}  // namespace

// 2,000 objects with 3 updating components each; the counter reports ns per component update.
static void BM_FrameWith6000Updates(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Error);
    Engine engine;
    for (int i = 0; i < 2000; ++i) {
        auto* g = GameObject::Create("Obj" + std::to_string(i));
        g->AddComponent<Mover>();
        g->AddComponent<Spinner>();
        g->AddComponent<Counter>();
    }
    // One frame runs untimed, so work done only on the first frame after creation stays out of the
    // result.
    engine.Step(1.0f / 60);
    for (auto _ : state) engine.Step(1.0f / 60);
    // Rate with invert gives elapsed seconds divided by iterations times 6000: a 60 µs frame comes
    // out as 10 ns per update.
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 6000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith6000Updates)->Unit(benchmark::kMicrosecond);

static void BM_EventRaise20(benchmark::State& state) {
    Engine engine;
    Event<int> ev;
    // Declared after the event, so the handles are destroyed before it; they live through the
    // whole measurement.
    std::vector<Subscription> subs;
    int sum = 0;
    for (int i = 0; i < 20; ++i) subs.push_back(ev.Subscribe([&sum](int v) { sum += v; }));
    for (auto _ : state) {
        ev.Raise(1);
        // Makes the sum count as used, so the compiler can't drop the handlers' additions.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EventRaise20);

static void BM_EventRaise20Bound(benchmark::State& state) {
    Engine engine;
    Event<int> ev;
    std::vector<Counter*> owners;
    for (int i = 0; i < 20; ++i) {
        auto* c = GameObject::Create("L")->AddComponent<Counter>();
        // Here the component is passed as the subscription's owner and no handle is kept, unlike
        // in the benchmark above.
        ev.Subscribe(c, [c](int v) { c->n += v; });
    }
    for (auto _ : state) ev.Raise(1);
}
BENCHMARK(BM_EventRaise20Bound);
