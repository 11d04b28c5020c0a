// Writing and loading a save of 5,000 keys: the game writes on every pause, so both must
// stay far below a frame (goals: write < 5 ms with fsync, load < 10 ms).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/persistence/SaveStore.h"

namespace {

constexpr int kKeys = 5000;

// A mix shaped like a late-game yard: counters, prices, names, positions, flags.
void Fill(engine::SaveStore& store) {
    for (int i = 0; i < kKeys; ++i) {
        const int kind = i % 10;
        if (kind < 4) {
            store.Save(fmt::format("yard.stack.{}.logs", i), i * 7);
        } else if (kind < 6) {
            store.Save(fmt::format("mill.machine.{}.speed", i), 0.37f * static_cast<float>(i));
        } else if (kind == 6) {
            store.Save(fmt::format("order.{}.customer", i), fmt::format("Customer number {}", i));
        } else if (kind < 9) {
            store.Save(fmt::format("forest.tree.{}.position", i), glm::vec3(i * 0.5f, 0.0f, -i * 1.25f));
        } else {
            store.Save(fmt::format("task.{}.done", i), i % 3 == 0);
        }
    }
}

class SaveFolder {
public:
    SaveFolder()
        : dir_(std::filesystem::temp_directory_path() / fmt::format("ty-bench-save-{}", ::getpid())) {
        std::filesystem::create_directories(dir_);
    }
    ~SaveFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path File() const { return dir_ / "save.dat"; }

private:
    std::filesystem::path dir_;
};

// Argument 1 flushes to the disk as the game's own saves do; 0 leaves it to the kernel.
void BM_Write5000Keys(benchmark::State& state) {
    const bool fsync = state.range(0) != 0;
    SaveFolder folder;
    engine::SaveStore store(folder.File());
    Fill(store);
    for (auto _ : state) {
        if (!store.WriteToFile(fsync)) state.SkipWithError("write failed");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder.File()));
    state.SetLabel(fsync ? "fsync" : "no fsync");
}
BENCHMARK(BM_Write5000Keys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same keys after a launch: the game loads its save at start, so the cache holds what the
// file held (later saves mostly change values in place).
void BM_Write5000KeysAfterLoad(benchmark::State& state) {
    const bool fsync = state.range(0) != 0;
    SaveFolder folder;
    {
        engine::SaveStore first(folder.File());
        Fill(first);
        first.WriteToFile(false);
    }
    engine::SaveStore store(folder.File());
    if (!store.LoadFromFile().Ok()) state.SkipWithError("load failed");
    for (auto _ : state) {
        if (!store.WriteToFile(fsync)) state.SkipWithError("write failed");
    }
    state.SetLabel(fsync ? "fsync" : "no fsync");
}
BENCHMARK(BM_Write5000KeysAfterLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Load5000Keys(benchmark::State& state) {
    SaveFolder folder;
    {
        engine::SaveStore store(folder.File());
        Fill(store);
        store.WriteToFile(false);
    }
    engine::SaveStore store(folder.File());
    for (auto _ : state) {
        if (!store.LoadFromFile().Ok() || store.Count() != kKeys) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_Load5000Keys)->Unit(benchmark::kMillisecond);

}  // namespace
