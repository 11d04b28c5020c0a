// Forklifts at work: 100 of them on endless trips with full loads in a bench scene (path
// tweens, wheels, battery drain), and Map_1 with its three forklifts bought.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/MapRun.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/progression/maps/UnlockController.h"
#include "game/world/vehicles/ForkliftEnegyController.h"
#include "game/world/vehicles/VehicleForklift.h"

namespace {

using VehicleEngine::VehicleForklift;

// Drives the forklift out and back for ever, as back-to-back trips would.
void Trip(VehicleForklift* f, std::vector<engine::Vector3> route, bool out) {
    // The callbacks outlive this call, so they hold a Ref and look the forklift up again each
    // time; once it is gone they do nothing and the chain of trips ends.
    engine::Ref<VehicleForklift> ref(f);
    std::vector<engine::Vector3> points = route;
    // Only the copy is reversed. The route itself stays in outward order, so each leg can pass it
    // on unchanged and flip just the flag.
    if (!out) std::reverse(points.begin(), points.end());
    VehicleEngine::RouteDrive::Drive(f->transform(), points, f->GetTravelDuration(VehicleEngine::RouteDrive::Chord(points)),
                                     nullptr, [ref] {
                                         if (VehicleForklift* v = ref.Get()) v->TurnWheels(v->transform()->rotation());
                                     },
                                     [ref, route, out] {
                                         // The next leg starts from this leg's completion
                                         // callback: out, back, out again, with no end condition
                                         // while the forklift exists.
                                         if (VehicleForklift* v = ref.Get()) Trip(v, route, !out);
                                     });
}

void BM_HundredForkliftsOnTrips(benchmark::State& state) {
    // Only the constructor's set-up is used here. Load() is not called, so no map is played; the
    // scene registered below takes its place.
    bench::MapRun run;
    run.engine.RegisterScene("ForkliftBench", [](engine::Scene&, std::string&) {
        auto* g = engine::GameObject::Create("Managers");
        g->AddComponent<DataManager>();
        g->AddComponent<Timer>();
        g->AddComponent<GameManager>();
        return true;
    });
    if (!run.engine.LoadScene("ForkliftBench")) {
        state.SkipWithError("the bench scene did not load");
        return;
    }
    // A small drain so no battery runs out over the measured frames; the drain still runs.
    DataManager::Instance()->Config()->ForkliftEnergyUsage = 0.001f;
    std::vector<engine::Ref<VehicleForklift>> forklifts;
    for (int i = 0; i < 100; ++i) {
        engine::GameObject* go = engine::Instantiate(std::string_view("Prefabs/Vehicles/Forklift"));
        auto* f = go ? go->GetComponent<VehicleForklift>() : nullptr;
        if (!f) {
            state.SkipWithError("no forklift template");
            return;
        }
        // Rows of ten, 6 units apart: forklift 37 stands at x = 42, z = 18.
        const float x = static_cast<float>(i % 10) * 6.0f, z = static_cast<float>(i / 10) * 6.0f;
        go->transform()->SetPosition({x, 0, z});
        forklifts.emplace_back(f);
    }
    // The forklifts get one frame before their capacity is read and they are loaded.
    run.engine.Step(1.0f / 60.0f);
    for (auto& ref : forklifts) {
        VehicleForklift* f = ref.Get();
        for (int p = 0; p < f->CurrentCapacity; ++p) {
            engine::GameObject* piece = engine::Pool::Spawn("Prefabs/Item/Common/DEBARKED_LOG", f->transform()->position(),
                                                            engine::math::Identity());
            if (auto* r = piece ? piece->GetComponent<Resource>() : nullptr) {
                // Released before it is handed over, the same order MapRun::Load keeps before
                // Collect.
                r->Release();
                f->AddResource(r);
            }
        }
        const engine::Vector3 at = f->transform()->position();
        // Trip moves the transform directly, so the state of a forklift under way is set by hand
        // here.
        f->delivering = true;
        f->SetMoving(true);
        // The route is relative to the forklift's own place and ends 5 along x and 3 along z, less
        // than the grid spacing: number 37 drives from (42, 0, 18) to (47, 0, 21).
        Trip(f, {at, at + engine::Vector3(1, 0, 2), at + engine::Vector3(3, 0, 3), at + engine::Vector3(5, 0, 3)}, true);
    }
    // Two seconds of play at 60 frames per second pass before the timed loop.
    for (int i = 0; i < 120; ++i) run.engine.Step(1.0f / 60.0f);
    // Taken after the warm-up, so the movement check covers the measured frames alone.
    const engine::Vector3 start = forklifts.front()->transform()->position();
    for (auto _ : state) run.engine.Step(1.0f / 60.0f);
    // Summed over all forklifts after the loop with no earlier reading subtracted, so the warm-up
    // counts too.
    float used = 0;
    int loaded = 0;
    for (auto& ref : forklifts) {
        VehicleForklift* f = ref.Get();
        loaded += static_cast<int>(f->resources.size());
        if (auto* e = f->gameObject()->GetComponentInChildren<VehicleEngine::ForkliftEnegyController>())
            used += e->_data->EnergyAmount();
    }
    state.counters["carried"] = loaded;
    state.counters["energy_used"] = used;
    // Straight-line distance between the first forklift's start and end positions, not the length
    // driven: it stays small however many trips were made.
    state.counters["moved"] = glm::distance(start, forklifts.front()->transform()->position());
    // Needs at least 400 pieces still carried in total, an average of four per forklift.
    if (loaded < 100 * 4 || used <= 0 || glm::distance(start, forklifts.front()->transform()->position()) < 1e-3f)
        state.SkipWithError("the forklifts stopped: no drain, no movement or loads lost");
}
// A fixed count, so every run simulates the same 100 seconds of play.
BENCHMARK(BM_HundredForkliftsOnTrips)->Iterations(6000)->Unit(benchmark::kMicrosecond);

// Map_1 played as in bench_map, with the three forklift pads bought.
void BM_Map1WithForkliftsFrame(benchmark::State& state) {
    bench::MapRun run;
    if (!run.Load()) {
        state.SkipWithError("Map_1 did not load");
        return;
    }
    // Searching from position 0 and comparing with 0 makes this a prefix test on the pad's id.
    for (auto* pad : run.engine.FindObjectsOfType<UnlockSystem::UnlockController>(true))
        if (pad->id.rfind("Forklift-", 0) == 0) pad->DebugUnlock();
    // Ten seconds of play come before the trip handlers are attached and the outputs are read, so
    // both counts start with the measured frames.
    for (int i = 0; i < 600; ++i) run.Frame();
    int trips = 0;
    for (auto* f : run.engine.FindObjectsOfType<VehicleForklift>())
        f->OnDeliveryCompleted.Subscribe(f, [&trips] { ++trips; });
    const int outputs = run.outputsTaken;
    for (auto _ : state) run.Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["trips"] = trips;
    // Either kind of work is enough to pass: three trips with no outputs taken is still a valid
    // run.
    if (run.outputsTaken <= outputs && trips == 0) state.SkipWithError("neither the loader nor a forklift moved any wood");
}
// 30000 frames are 500 seconds of play, about 41 of the loader's 12 s rounds.
BENCHMARK(BM_Map1WithForkliftsFrame)->Iterations(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
