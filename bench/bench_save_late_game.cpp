// The save of a late game, written as the game writes it (with fsync): every map travelled to
// in turn with its pads (forklifts too) bought, every machine line upgraded to its top, the
// village full of houses at the top level, a ship sent and days of play on each. Reports its
// size, its key count, the key families with the most keys (a record that grows without
// bound shows there) and the write time (min, median and max).
// Run: bench_save_late_game --benchmark_filter=BM_LateGameSaveWrite
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <map>

#include "bench/MapRun.h"
#include "game/foundation/DataManager.h"
#include "game/mill/machines/upgrades/MachineUpgrade.h"
#include "game/mill/machines/upgrades/MachineUpgradeEvent.h"
#include "game/mill/orders/OrderManager.h"
#include "game/progression/maps/MapManager.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/village/VillageManager.h"

namespace {

// Every machine line to its top, through the game's own upgrade and level-up calls.
int UpgradeMachines(engine::Engine& eng) {
    int steps = 0;
    for (auto* group : eng.FindObjectsOfType<MachineUpgrade>(true))
        for (auto& line : group->Events)
            for (int guard = 0; line && !line->IsMax() && guard < 500; ++guard) {
                bool moved = line->LevelUpAvailable() ? line->LevelUp() : line->Upgrade();
                if (!moved) break;
                ++steps;
            }
    return steps;
}

// Every house of the map's village built and upgraded to the top, paid as a player pays.
int FillVillage() {
    VillageManager* village = VillageManager::Instance();
    PlayerStats* stats = PlayerStats::Instance();
    if (!village || !stats) return 0;
    for (VillageBuilding* house : village->GetAvailableBuildings())
        if (house) village->AddVillageBuilding(house->TargetStatsId());
    int top = 0;
    for (auto& ref : village->activeBuildings) {
        VillageBuilding* house = ref.Get();
        for (int guard = 0; house && house->UpgradeLevel() < VillageBuilding::kMaxUpgradeLevel && guard < 20; ++guard) {
            stats->SetMoney(std::max(stats->CurrentMoney(), house->UpgradePrice() + 1000));
            house->UpgradeBuilding();
        }
        if (house && house->UpgradeLevel() >= VillageBuilding::kMaxUpgradeLevel) ++top;
    }
    return top;
}

// Plays the map loaded by `run` as a late game does.
void PlayMap(bench::MapRun& run, int& upgrades, int& houses) {
    upgrades += UpgradeMachines(run.engine);
    houses += FillVillage();
    if (auto* orders = OrderManager::Instance()) orders->SendShip();
    for (int i = 0; i < 60 * 180; ++i) run.Frame();  // three minutes of play: days end on sales
}

// Keys grouped by their name with the numbers taken out, the biggest groups to stderr.
void PrintKeyFamilies(const engine::SaveStore& store) {
    std::map<std::string, int> families;
    for (const std::string& key : store.Keys()) {
        std::string f;
        for (char c : key)
            if (!std::isdigit(static_cast<unsigned char>(c))) f += c;
            else if (f.empty() || f.back() != '#') f += '#';
        ++families[f];
    }
    std::vector<std::pair<int, std::string>> big;
    for (auto& [f, n] : families) big.emplace_back(n, f);
    std::sort(big.rbegin(), big.rend());
    for (size_t i = 0; i < big.size() && i < 12; ++i) std::fprintf(stderr, "%6d  %s\n", big[i].first, big[i].second.c_str());
}

bool TravelTo(bench::MapRun& run, const std::string& next) {
    auto* transition = MapSystem::MapTransition::Instance();
    MapSystem::MapManager::MapEvent* target = bench::MapRow(next);
    if (!transition || !target) return false;
    target->data->SetIsUnlock(true);
    transition->MapProgress(target);
    for (int i = 0; i < 600 && run.engine.activeSceneName() != next; ++i) run.engine.Step(1.0f / 60.0f);
    if (run.engine.activeSceneName() != next) return false;
    // Bought out as on a map played in: the pads, then the loader's round.
    run.scene = next;
    return run.Load();
}

void BM_LateGameSaveWrite(benchmark::State& state) {
    bench::MapRun run("Map_1");
    if (!run.Load()) {
        state.SkipWithError("Map_1 did not load");
        return;
    }
    int upgrades = 0, houses = 0;
    const auto& maps = bench::Maps();
    for (size_t i = 0; i < maps.size(); ++i) {
        if (i > 0 && !TravelTo(run, maps[i])) {
            state.SkipWithError(("the travel did not reach " + maps[i]).c_str());
            return;
        }
        PlayMap(run, upgrades, houses);
    }
    DataManager* data = DataManager::Instance();
    if (!data || !data->settings()) {
        state.SkipWithError("no data manager");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        data->SaveData();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(data->SavePath(), ec);
    if (ec || ms.empty()) {
        state.SkipWithError("the game wrote no save");
        return;
    }
    std::sort(ms.begin(), ms.end());
    PrintKeyFamilies(*data->settings());
    // TY_BENCH_KEEP_SAVE=path keeps a copy of the save to look into.
    if (const char* keep = std::getenv("TY_BENCH_KEEP_SAVE"))
        std::filesystem::copy_file(data->SavePath(), keep, std::filesystem::copy_options::overwrite_existing, ec);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["keys"] = static_cast<double>(data->settings()->Count());
    state.counters["min_ms"] = ms.front();
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["upgrades"] = upgrades;
    state.counters["top_houses"] = houses;
    state.counters["maps"] = static_cast<double>(maps.size());
    if (upgrades == 0 || houses == 0) state.SkipWithError("no machine upgraded or no house at the top level");
}
BENCHMARK(BM_LateGameSaveWrite)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
