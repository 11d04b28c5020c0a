// Map_1 headless: frames per second of play with the loader driving and the mill working,
// the process's peak memory, and the start-up from an empty engine to Map_1's first frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/MapRun.h"

namespace {

void BM_Map1HeadlessFrame(benchmark::State& state) {
    bench::MapRun run;
    if (!run.Load()) {
        state.SkipWithError("Map_1 did not load");
        return;
    }
    for (int i = 0; i < 600; ++i) run.Frame();  // pools and stacks warm up
    for (auto _ : state) run.Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(run.engine.FindObjectsOfType<engine::Transform>(true).size());
    state.counters["peak_MB"] = bench::PeakMemoryMb();
}
BENCHMARK(BM_Map1HeadlessFrame)->Iterations(60000)->Unit(benchmark::kMicrosecond);

// From nothing to the first frame of Map_1 (the splash and loader waits are the game's own
// and not counted: the map is loaded directly).
void BM_StartUpToFirstMapFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            bench::MapRun run;
            if (!run.engine.LoadScene("Map_1")) {
                state.SkipWithError("Map_1 did not load");
                return;
            }
            run.engine.Step(1.0f / 60.0f);
            auto t1 = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }
    }
}
BENCHMARK(BM_StartUpToFirstMapFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
