// What a run tells the player before and around play: a data folder or save path it can't use
// stops it with code 2 before anything is written, the console keeps to warnings and errors,
// and the log file notes each run and which save it played on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/Runner.h"

namespace fs = std::filesystem;

namespace {

// Each test works in its own scratch folder. Run starts the app inside the test process and hands
// back its exit code and texts, while Read and Names look at what it left on disk.
struct StartupTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for tests within one process.
        static int n = 0;
        dir = fs::temp_directory_path() / ("ty-startup-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Only dir itself gets its rights back, not its children. The read-only folder c can still
        // be removed because it is empty, and deleting an entry needs write permission on its
        // parent. The error code keeps a failed clean-up from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    struct Result {
        int code;
        std::string out, err, console;
    };
    // Headless from the splash, like a player's first start; `console` is what reached stderr.
    Result Run(const fs::path& data, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"timberyard", "--headless", "--data-dir", data.string(), "--seconds", "6"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change from here until Main
        // returns.
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream o, e;
        ::testing::internal::CaptureStderr();
        int rc = app::Main(static_cast<int>(argv.size()), argv.data(), o, e);
        std::string console = ::testing::internal::GetCapturedStderr();
        return {rc, o.str(), e.str(), console};
    }
    static std::string Read(const fs::path& p) {
        // A file that can't be opened gives an empty string, so a check that some text is absent
        // would pass on a missing file.
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so two listings compare equal only once sorted.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(StartupTest, AFolderOrSavePathThatCantBeUsedStopsTheRunBeforePlay) {
    struct Case {
        const char* what;
        // Called inside the loop, just before the run it belongs to.
        std::function<fs::path()> prepare;  // the data folder to pass
        const char* message;
    };
    std::vector<Case> cases = {
        // A folder that exists and takes no file, even for root.
        {"no files", [] { return fs::path("/proc/self"); }, "can't create a file in it"},
        {"save is a folder",
         [this] {
             fs::create_directories(dir / "a/SaveFile.es3");
             return dir / "a";
         },
         "SaveFile.es3' exists but is not a regular file"},
        {"backup is a pipe",
         [this] {
             // No save is made beside the pipe, so the expected message can only be about the
             // backup.
             fs::create_directories(dir / "b");
             ::mkfifo((dir / "b/SaveFile.es3.bak").c_str(), 0644);
             return dir / "b";
         },
         "SaveFile.es3.bak' exists but is not a regular file"},
    };
    // Root ignores permission bits and could still create a file in the folder, so this case is
    // added for other users only.
    if (::geteuid() != 0)
        cases.push_back({"read-only",
                         [this] {
                             fs::create_directories(dir / "c");
                             // Read and execute still let Names list the folder, while creating a
                             // file in it fails.
                             fs::permissions(dir / "c", fs::perms::owner_read | fs::perms::owner_exec);
                             return dir / "c";
                         },
                         "can't create a file in it"});
    for (const Case& c : cases) {
        fs::path data = c.prepare();
        // Taken after prepare, so the folder or pipe it made counts as already there. Only
        // top-level names are compared, not contents.
        std::vector<std::string> before = Names(data);
        Result r = Run(data);
        EXPECT_EQ(r.code, 2) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("--data-dir"), std::string::npos) << c.what << ": says how to go on";
        EXPECT_EQ(r.out.find("Ran "), std::string::npos) << c.what << ": play never started";
        EXPECT_EQ(Names(data), before) << c.what << ": nothing is written";
    }
}

TEST_F(StartupTest, TheConsoleKeepsToWarningsAndTheLogNotesEachRunAndItsSave) {
    // SetUp doesn't create this subfolder, so the first run starts without a data folder.
    const fs::path data = dir / "data";
    Result first = Run(data);
    ASSERT_EQ(first.code, 0) << first.err << first.console;
    EXPECT_EQ(first.console.find("[info]"), std::string::npos) << first.console;
    EXPECT_EQ(first.console.find("[debug]"), std::string::npos) << first.console;
    EXPECT_EQ(first.console.find("ConnectionError"), std::string::npos) << first.console;
    std::string log = Read(data / "timberyard.log");
    EXPECT_NE(log.find("=== timberyard "), std::string::npos) << "the run's header";
    EXPECT_NE(log.find("a new game starts"), std::string::npos);
    EXPECT_EQ(log.find("Connectivity: offline"), std::string::npos) << "answered here by default";
    EXPECT_EQ(log.find("[debug]"), std::string::npos) << "the default level is info";

    // The same data folder again, so this run finds the save the first one wrote.
    Result second = Run(data, {"--log-level", "debug", "--offline"});
    ASSERT_EQ(second.code, 0);
    EXPECT_EQ(second.console.find("[info]"), std::string::npos) << second.console;
    EXPECT_EQ(second.console.find("ConnectionError"), std::string::npos) << "offline is no error";
    log = Read(data / "timberyard.log");
    EXPECT_NE(log.find("Connectivity: offline"), std::string::npos);
    // The log holds both runs by now, so this covers the first one too.
    EXPECT_EQ(log.find("ConnectionError"), std::string::npos) << "offline is no error";
    EXPECT_NE(log.find("loaded the save '" + (data / "SaveFile.es3").string()), std::string::npos);
    EXPECT_NE(log.find("[debug]"), std::string::npos) << "--log-level debug keeps more in the file";

    std::ofstream(data / "SaveFile.es3", std::ios::trunc) << "not a save";
    // With the backup gone as well, there is no good copy to fall back on.
    fs::remove(data / "SaveFile.es3.bak");
    Result third = Run(data);
    ASSERT_EQ(third.code, 0);
    log = Read(data / "timberyard.log");
    EXPECT_NE(log.find("It was kept as"), std::string::npos) << "which save was moved aside";
    size_t headers = 0;
    // Each search starts one character past the last hit, so every header is counted once. Three
    // runs give 3 only if each launch appends to the log; starting it afresh would leave 1.
    for (size_t at = log.find("=== timberyard "); at != std::string::npos; at = log.find("=== timberyard ", at + 1))
        ++headers;
    EXPECT_EQ(headers, 3u);
}

}  // namespace
