// Map_1 headless: frames per second of play with the loader driving and the mill working
// (as shipped, and with a full yard of 2,000 more pieces), the process's peak memory, and the
// start-up to Map_1's first frame, inside a warm process and as a whole new process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>

#include "bench/MapRun.h"
#include "engine/ui/UISystem.h"
#include "game/foundation/DataManager.h"

extern char** environ;

namespace {

// Plays the measured frames and fails the benchmark unless the mill kept working over them:
// machine outputs taken by the loader and money collected from the pad, both rising.
void PlayMeasured(benchmark::State& state, bench::MapRun& run) {
    for (int i = 0; i < 600; ++i) run.Frame();  // pools and stacks warm up
    const int outputs = run.outputsTaken, money = run.Money();
    const uint64_t passes = engine::UISystem::Get().layoutPasses();
    for (auto _ : state) run.Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(run.engine.FindObjectsOfType<engine::Transform>(true).size());
    state.counters["peak_MB"] = bench::PeakMemoryMb();
    state.counters["outputs"] = run.outputsTaken - outputs;
    state.counters["money"] = run.Money() - money;
    state.counters["layouts_per_frame"] =
        static_cast<double>(engine::UISystem::Get().layoutPasses() - passes) / static_cast<double>(state.iterations());
    if (run.outputsTaken - outputs <= 0 || run.Money() <= money)
        state.SkipWithError("the mill stopped: no outputs taken or no money collected over the measured frames");
}

void BM_Map1HeadlessFrame(benchmark::State& state) {
    bench::MapRun run;
    if (!run.Load()) {
        state.SkipWithError("Map_1 did not load");
        return;
    }
    PlayMeasured(state, run);
}
// TY_BENCH_FRAMES sets fewer frames, for counting instructions under a profiler.
int64_t Frames() {
    const char* v = std::getenv("TY_BENCH_FRAMES");
    return v && std::atoll(v) > 0 ? std::atoll(v) : 60000;
}
BENCHMARK(BM_Map1HeadlessFrame)->Iterations(Frames())->Unit(benchmark::kMicrosecond);

// The same round with 2,000 more wood pieces in the yard.
void BM_Map1FullYardFrame(benchmark::State& state) {
    bench::MapRun run;
    if (!run.Load()) {
        state.SkipWithError("Map_1 did not load");
        return;
    }
    run.FillYard(2000);
    PlayMeasured(state, run);
}
BENCHMARK(BM_Map1FullYardFrame)->Iterations(Frames())->Unit(benchmark::kMicrosecond);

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

// The game's own save after a long round of play, written as the game writes it (with
// fsync): its size and write time. Only Map_1 exists yet, so this is that map played well in.
void BM_PlayedSaveWrite(benchmark::State& state) {
    bench::MapRun run;
    if (!run.Load()) {
        state.SkipWithError("Map_1 did not load");
        return;
    }
    for (int i = 0; i < 60 * 300; ++i) run.Frame();  // five minutes of play
    DataManager* data = DataManager::Instance();
    if (!data) {
        state.SkipWithError("no data manager");
        return;
    }
    for (auto _ : state) data->SaveData();
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(data->SavePath(), ec);
    if (ec) state.SkipWithError("the game wrote no save");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["keys"] = static_cast<double>(data->settings() ? data->settings()->Count() : 0);
}
BENCHMARK(BM_PlayedSaveWrite)->Iterations(50)->Unit(benchmark::kMillisecond);

#ifdef TY_TIMBERYARD_EXE
// The whole process from exec to exit, with a new save each time: the runner loads Map_1
// directly (no splash or loader waits), plays one frame and quits.
void BM_ProcessStartUpToFirstMapFrame(benchmark::State& state) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("ty-bench-process-" + std::to_string(::getpid()));
    const std::string content = std::string(TY_SOURCE_DIR) + "/content";
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        std::string dataArg = data.string();
        std::vector<std::string> args{TY_TIMBERYARD_EXE, "--headless", "--scene", "Map_1", "--frames", "1",
                                      "--data-dir", dataArg, "--content-dir", content, "--log-level", "error"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
        int status = 0;
        if (rc == 0) waitpid(pid, &status, 0);
        auto t1 = std::chrono::steady_clock::now();
        posix_spawn_file_actions_destroy(&io);
        if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("timberyard did not start Map_1 and exit cleanly");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_ProcessStartUpToFirstMapFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace
