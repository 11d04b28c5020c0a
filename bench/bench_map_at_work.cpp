// Each map in full play, headless: every pad bought, so its forklifts carry the machines'
// wood, the auto harvester cuts the forest and the engineer drone parks the logs, while the
// loader drives its round. Fails unless all of them worked over the measured frames.
// Run one map per process for its peak memory: --benchmark_filter=BM_MapAtWorkFrame/Map_2
#include <benchmark/benchmark.h>

#include "bench/MapRun.h"
#include "game/world/forest/Forest.h"
#include "game/world/vehicles/AutoHarvesterController.h"
#include "game/world/vehicles/EngineerDrone.h"
#include "game/world/vehicles/VehicleForklift.h"

namespace {

int Cuts(engine::Engine& eng) {
    int n = 0;
    for (auto* f : eng.FindObjectsOfType<TreeSystem::Forest>(true)) n += f->NumberOfCuts();
    return n;
}

void MapAtWorkFrame(benchmark::State& state, const std::string& map) {
    bench::MapRun run(map);
    if (!run.Load()) {
        state.SkipWithError((map + " did not load").c_str());
        return;
    }
    for (int i = 0; i < 600; ++i) run.Frame();  // the bought helpers take up their work
    int trips = 0, droneWorking = 0;
    auto forklifts = run.engine.FindObjectsOfType<VehicleEngine::VehicleForklift>();
    for (auto* f : forklifts) f->OnDeliveryCompleted.Subscribe(f, [&trips] { ++trips; });
    auto* drone = EngineerDroneController::Instance();
    auto* harvester = run.engine.FindObjectOfType<AutoHarvesterController>();
    const int cuts = Cuts(run.engine), outputs = run.outputsTaken;
    for (auto _ : state) {
        run.Frame();
        if (drone && drone->IsDroneActive()) ++droneWorking;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = bench::PeakMemoryMb();
    state.counters["forklifts"] = static_cast<double>(forklifts.size());
    state.counters["forklift_trips"] = trips;
    state.counters["auto_cuts"] = Cuts(run.engine) - cuts;
    state.counters["drone_frames"] = droneWorking;
    state.counters["outputs"] = run.outputsTaken - outputs;
    if (forklifts.empty() || trips == 0) state.SkipWithError("no forklift made a trip");
    else if (!harvester || Cuts(run.engine) <= cuts) state.SkipWithError("the auto harvester cut nothing");
    else if (!drone || droneWorking == 0) state.SkipWithError("the drone never worked");
    else if (run.outputsTaken <= outputs) state.SkipWithError("the mill stopped");
}

[[maybe_unused]] const bool registered = [] {
    for (const auto& map : bench::Maps())
        benchmark::RegisterBenchmark(("BM_MapAtWorkFrame/" + map).c_str(),
                                     [map](benchmark::State& s) { MapAtWorkFrame(s, map); })
            ->Iterations(36000)  // ten minutes of play
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
