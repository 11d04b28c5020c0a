// Each map headless: frames per second of play with the loader driving and the mill working
// (as shipped, and with a full yard of 2,000 more pieces), the process's peak memory, the
// start-up to the map's first frame, inside a warm process and as a whole new process, the
// played save; and the travel from a map to the first frame of the next one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "bench/MapRun.h"
#include "engine/ui/UISystem.h"
#include "game/foundation/DataManager.h"
#include "game/progression/maps/MapManager.h"
#include "game/progression/maps/MapTransition.h"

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

void HeadlessFrame(benchmark::State& state, const std::string& map) {
    bench::MapRun run(map);
    if (!run.Load()) {
        state.SkipWithError((map + " did not load").c_str());
        return;
    }
    PlayMeasured(state, run);
}
// TY_BENCH_FRAMES sets fewer frames, for counting instructions under a profiler.
int64_t Frames() {
    const char* v = std::getenv("TY_BENCH_FRAMES");
    return v && std::atoll(v) > 0 ? std::atoll(v) : 60000;
}
// The same round with 2,000 more wood pieces in the yard.
void FullYardFrame(benchmark::State& state, const std::string& map) {
    bench::MapRun run(map);
    if (!run.Load()) {
        state.SkipWithError((map + " did not load").c_str());
        return;
    }
    run.FillYard(2000);
    PlayMeasured(state, run);
}
// From nothing to the first frame of the map (the splash and loader waits are the game's own
// and not counted: the map is loaded directly).
void StartUpToFirstMapFrame(benchmark::State& state, const std::string& map) {
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            bench::MapRun run(map);
            if (!run.engine.LoadScene(map)) {
                state.SkipWithError((map + " did not load").c_str());
                return;
            }
            run.engine.Step(1.0f / 60.0f);
            auto t1 = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }
    }
}
// The game's own save after a long round of play, written as the game writes it (with
// fsync): its size and write time, on the map played well in.
void PlayedSaveWrite(benchmark::State& state, const std::string& map) {
    bench::MapRun run(map);
    if (!run.Load()) {
        state.SkipWithError((map + " did not load").c_str());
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
#ifdef TY_TIMBERYARD_EXE
// The whole process, with a new save each time: the runner loads the map directly (no splash
// or loader waits), plays one frame, writes its save and quits. Timed from exec to the line it
// prints once that frame and the save are done; the exit after it (the scene torn down, the
// libraries unloaded) is reported apart.
void ProcessStartUpToFirstMapFrame(benchmark::State& state, const std::string& map) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("ty-bench-process-" + std::to_string(::getpid()));
    const std::string content = std::string(TY_SOURCE_DIR) + "/content";
    double toExit = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        std::string dataArg = data.string();
        std::vector<std::string> args{TY_TIMBERYARD_EXE, "--headless", "--scene", map, "--frames", "1",
                                      "--data-dir", dataArg, "--content-dir", content, "--log-level", "error"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_adddup2(&io, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&io, pipeFds[0]);
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
        close(pipeFds[1]);
        // Read until the runner says it ran the frame.
        std::string said;
        auto t1 = t0;
        bool ran = false;
        char buf[512];
        for (ssize_t n; rc == 0 && (n = read(pipeFds[0], buf, sizeof buf)) > 0;) {
            said.append(buf, static_cast<size_t>(n));
            if (!ran && said.find("Ran ") != std::string::npos) {
                t1 = std::chrono::steady_clock::now();
                ran = true;
            }
        }
        close(pipeFds[0]);
        int status = 0;
        if (rc == 0) waitpid(pid, &status, 0);
        auto t2 = std::chrono::steady_clock::now();
        posix_spawn_file_actions_destroy(&io);
        if (rc != 0 || !ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(("timberyard did not start " + map + " and exit cleanly").c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        toExit += std::chrono::duration<double, std::milli>(t2 - t0).count();
    }
    state.counters["to_exit_ms"] = toExit / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
#endif

// From the end of the loading card's fade-in on one map to the first frame of the next (the
// save, the scene switch and the new map's start-up; the fades themselves are the game's own
// timing and not counted). Goal: under 300 ms.
void TravelToNextMapFirstFrame(benchmark::State& state, const std::string& map, const std::string& next) {
    for (auto _ : state) {
        bench::MapRun run(map);
        if (!run.Load()) {
            state.SkipWithError((map + " did not load").c_str());
            return;
        }
        auto* transition = MapSystem::MapTransition::Instance();
        MapSystem::MapManager::MapEvent* target = bench::MapRow(next);
        if (!transition || !target) {
            state.SkipWithError(("no map transition or no row for " + next).c_str());
            return;
        }
        target->data->SetIsUnlock(true);
        const int index = target->Index();  // the entry goes with the old scene
        auto t0 = std::chrono::steady_clock::now();
        transition->MapProgress(target);
        for (int i = 0; i < 600 && run.engine.activeSceneName() != next; ++i) run.engine.Step(1.0f / 60.0f);
        run.engine.Step(1.0f / 60.0f);  // the new map's first frame
        auto t1 = std::chrono::steady_clock::now();
        if (run.engine.activeSceneName() != next || MapSystem::MapTransition::Current() != index) {
            state.SkipWithError(("the travel did not reach " + next).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}

// Every benchmark above, once per map, under the names the Map_1 ones always had.
[[maybe_unused]] const bool registered = [] {
    const auto& maps = bench::Maps();
    for (size_t i = 0; i < maps.size(); ++i) {
        const std::string map = maps[i];
        const std::string n = std::to_string(i + 1);
        auto add = [&map](const std::string& name, void (*fn)(benchmark::State&, const std::string&)) {
            return benchmark::RegisterBenchmark(name.c_str(), [fn, map](benchmark::State& s) { fn(s, map); });
        };
        add("BM_Map" + n + "HeadlessFrame", HeadlessFrame)->Iterations(Frames())->Unit(benchmark::kMicrosecond);
        add("BM_Map" + n + "FullYardFrame", FullYardFrame)->Iterations(Frames())->Unit(benchmark::kMicrosecond);
        add(i == 0 ? "BM_StartUpToFirstMapFrame" : "BM_StartUpToFirstMapFrame/" + map, StartUpToFirstMapFrame)
            ->Iterations(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        add(i == 0 ? "BM_PlayedSaveWrite" : "BM_PlayedSaveWrite/" + map, PlayedSaveWrite)
            ->Iterations(50)
            ->Unit(benchmark::kMillisecond);
#ifdef TY_TIMBERYARD_EXE
        add(i == 0 ? "BM_ProcessStartUpToFirstMapFrame" : "BM_ProcessStartUpToFirstMapFrame/" + map,
            ProcessStartUpToFirstMapFrame)
            ->Iterations(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
#endif
        if (i + 1 < maps.size()) {
            const std::string next = maps[i + 1];
            benchmark::RegisterBenchmark(("BM_TravelToNextMapFirstFrame/" + map).c_str(),
                                         [map, next](benchmark::State& s) { TravelToNextMapFirstFrame(s, map, next); })
                ->Iterations(5)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
