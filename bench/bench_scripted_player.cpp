// Ten game days of the scripted player: the built game runs headless as its own process from
// a new save with tests/e2e/TenDays.script.json (cut, haul, sell, plant, day after day) until
// day 11 begins. Reported per run: wall time, game time, peak memory (the child's max RSS),
// and the save file's size at the end of each day and at the end; then min/median/max over
// the runs. Fails unless day 11 was reached and the save stopped growing once the yard was
// full: the save at the end of day 10 may be at most 5% larger than at the end of day 5. When
// it grows, the records that grew most are listed.
//
//   bench_scripted_player [--runs N] [--seed S] [--exe PATH]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kLastDay = 11;        // the day that must begin
constexpr int kFullFrom = 5;        // by the end of this day the yard has had every kind of day
constexpr double kMaxGrowth = 0.05;  // allowed growth of the save from then to the end of day 10

struct Run {
    double wall = 0, game = 0;
    long maxRssKb = 0;
    bool exited = false;
    int finalDay = 0;
    uintmax_t finalSize = 0;
    std::map<int, uintmax_t> sizeAtDayEnd;   // the last save seen while that day was current
    std::map<int, std::string> saveAtDayEnd;  // its text, to find what grew
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The day a save text holds, or 0.
int DayOf(const std::string& save) {
    const std::string key = "\"DayManager_Day\": [\"int\", ";
    const size_t at = save.find(key);
    return at == std::string::npos ? 0 : std::atoi(save.c_str() + at + key.size());
}

// One record per line: "key": [type, value]. Its line's length stands for its size.
std::map<std::string, size_t> Records(const std::string& save) {
    std::map<std::string, size_t> out;
    std::istringstream in(save);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 2 || line[0] != '"') continue;
        const size_t end = line.find('"', 1);
        if (end != std::string::npos) out[line.substr(1, end - 1)] = line.size();
    }
    return out;
}

std::optional<Run> PlayOnce(const std::string& exe, const std::string& seed, int index) {
    const fs::path data = fs::temp_directory_path() / ("ty-bench-scripted-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(index));
    fs::remove_all(data);
    fs::create_directories(data);
    const fs::path out = data / "run.out", save = data / "SaveFile.es3";
    std::vector<std::string> args{exe,         "--headless",    "--data-dir", data.string(),
                                  "--content-dir", std::string(TY_SOURCE_DIR) + "/content",
                                  "--script",  std::string(TY_SOURCE_DIR) + "/tests/e2e/TenDays.script.json",
                                  "--seconds", "9000",          "--seed",     seed,
                                  "--clock",   "2026-12-26T09:00:00Z", "--log-level", "warning"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&io, 1, 2);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s\n", exe.c_str());
        return std::nullopt;
    }
    Run r;
    int status = 0;
    struct rusage ru {};
    struct timespec seen {};
    off_t seenSize = -1;
    // The save is replaced whole (written aside, then renamed), so each version read is complete.
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &ru);
        struct stat st {};
        if (::stat(save.c_str(), &st) == 0 &&
            (st.st_size != seenSize || st.st_mtim.tv_sec != seen.tv_sec || st.st_mtim.tv_nsec != seen.tv_nsec)) {
            seen = st.st_mtim;
            seenSize = st.st_size;
            const std::string text = ReadFile(save);
            if (const int day = DayOf(text); day > 0) {
                r.sizeAtDayEnd[day] = text.size();
                r.saveAtDayEnd[day] = text;
            }
        }
        if (done == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.maxRssKb = ru.ru_maxrss;
    r.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::string final = ReadFile(save);
    r.finalDay = DayOf(final);
    r.finalSize = final.size();
    // "Ran N frames (S s) ending in scene ..."
    const std::string printed = ReadFile(out);
    if (const size_t at = printed.find(" frames ("); at != std::string::npos) r.game = std::atof(printed.c_str() + at + 9);
    if (!r.exited) std::fprintf(stderr, "run %d: the game did not exit cleanly:\n%s\n", index, printed.c_str());
    std::error_code ec;
    fs::remove_all(data, ec);
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

void Summary(const char* what, const char* unit, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-14s min %9.2f  median %9.2f  max %9.2f %s\n", what, v.front(), Median(v), v.back(), unit);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::string seed = "1";
#ifdef TY_TIMBERYARD_EXE
    std::string exe = TY_TIMBERYARD_EXE;
#else
    std::string exe;
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seed" && i + 1 < argc) seed = argv[++i];
        else if (a == "--exe" && i + 1 < argc) exe = argv[++i];
        else if (a.rfind("--benchmark_", 0) == 0) continue;  // `make bench ARGS=...` is meant for the others
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--seed S] [--exe PATH]\n", argv[0]);
            return 2;
        }
    }
    if (exe.empty()) {
        std::fprintf(stderr, "no game binary: pass --exe PATH\n");
        return 2;
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("machine load before: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    std::vector<double> walls, games, rss;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        std::optional<Run> r = PlayOnce(exe, seed, i);
        if (!r) return 1;
        std::printf("run %d: wall %.2f s, game %.1f s, peak memory %.1f MB, reached day %d, save %ju bytes\n", i + 1,
                    r->wall, r->game, static_cast<double>(r->maxRssKb) / 1024.0, r->finalDay, r->finalSize);
        std::printf("  save at the end of each day:");
        for (const auto& [day, size] : r->sizeAtDayEnd)
            if (day < r->finalDay) std::printf(" %d:%ju", day, size);
        std::printf("\n");
        walls.push_back(r->wall);
        games.push_back(r->game);
        rss.push_back(static_cast<double>(r->maxRssKb) / 1024.0);
        if (!r->exited || r->finalDay < kLastDay) {
            std::printf("FAIL: day %d was not reached (the run ended in day %d)\n", kLastDay, r->finalDay);
            ok = false;
            continue;
        }
        const auto from = r->sizeAtDayEnd.find(kFullFrom), to = r->sizeAtDayEnd.find(kLastDay - 1);
        if (from == r->sizeAtDayEnd.end() || to == r->sizeAtDayEnd.end()) {
            std::printf("FAIL: no save seen in day %d or day %d\n", kFullFrom, kLastDay - 1);
            ok = false;
            continue;
        }
        const double growth = static_cast<double>(to->second) / static_cast<double>(from->second) - 1.0;
        std::printf("  growth from the end of day %d to the end of day %d: %+.1f%%\n", kFullFrom, kLastDay - 1,
                    100.0 * growth);
        if (growth > kMaxGrowth) {
            ok = false;
            std::printf("FAIL: the save keeps growing with play; the records that grew most:\n");
            const auto before = Records(r->saveAtDayEnd[kFullFrom]), after = Records(r->saveAtDayEnd[kLastDay - 1]);
            std::vector<std::pair<long, std::string>> grown;
            for (const auto& [key, size] : after) {
                const auto b = before.find(key);
                const long d = static_cast<long>(size) - (b == before.end() ? 0L : static_cast<long>(b->second));
                if (d > 0) grown.emplace_back(d, key);
            }
            std::sort(grown.rbegin(), grown.rend());
            for (size_t k = 0; k < grown.size() && k < 10; ++k)
                std::printf("    +%ld bytes  %s\n", grown[k].first, grown[k].second.c_str());
        }
    }
    Summary("wall time", "s", walls);
    Summary("game time", "s", games);
    Summary("peak memory", "MB", rss);
    if (getloadavg(load, 3) == 3) std::printf("machine load after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf(ok ? "OK\n" : "FAILED\n");
    return ok ? 0 : 1;
}
