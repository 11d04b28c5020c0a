/*
 * Gives whole-game tests a base that launches app::Main inside the test process and then reads
 * back what the run left on disk. Run passes the same data folder on each call, so a second Run in
 * one test starts from what the first one saved. Saved, SavedMoney and Analytics open their files
 * afresh on each call, so they show the state after the latest Run.
 */
#pragma once
// Runs the real game headless through its command line, in a scratch data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner/Runner.h"
#include "engine/core/Log.h"
#include "engine/persistence/SaveStore.h"

namespace fs = std::filesystem;

struct E2E : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        static int n = 0;
        dir = fs::temp_directory_path() / ("ty-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    int Run(std::vector<std::string> args, std::string* out = nullptr) {
        // Put in front, so a test's own options follow these on the command line.
        args.insert(args.begin(), {"timberyard", "--headless", "--data-dir", (dir / "data").string(), "--log-level", "warning"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream o, e, logged;
        // The log's console lines go to the process's stderr, so they are taken from the log itself.
        static const char* kLevel[] = {"debug", "info", "warning", "error"};
        const int sink = engine::Log::AddSink([&logged](const engine::LogLine& l) {
            // Off is shut out too, as kLevel has no name for it.
            if (l.level >= engine::LogLevel::Warning && l.level < engine::LogLevel::Off)
                logged << "[" << kLevel[static_cast<int>(l.level)] << "] " << l.text << "\n";
        });
        int rc = app::Main(static_cast<int>(argv.size()), argv.data(), o, e);
        // The sink holds a reference to the local stream, so it has to be removed before this
        // function returns.
        engine::Log::RemoveSink(sink);
        if (out) *out = o.str() + e.str() + logged.str();
        return rc;
    }
    fs::path Script(const std::string& json) {
        fs::path p = dir / "script.json";
        std::ofstream(p) << json;
        return p;
    }
    // A saved value, or `fallback` when the save doesn't hold it.
    template <typename T>
    T Saved(const std::string& key, T fallback) {
        engine::SaveStore store(dir / "data/SaveFile.es3");
        EXPECT_TRUE(store.LoadFromFile().Ok());
        return store.Load<T>(key, fallback);
    }
    std::string Analytics() {
        std::ifstream in(dir / "data/analytics.jsonl", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    int SavedMoney() {
        engine::SaveStore store(dir / "data/SaveFile.es3");
        EXPECT_TRUE(store.LoadFromFile().Ok());
        // -1 tells a save without the key from a balance of 0.
        return store.Load<int>("Money", -1);
    }
};
