/*
 * Checks that the in-memory event list is capped while the file behind it goes on growing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Analytics.h"

using namespace engine;

// A long session keeps only the latest events in memory; the file keeps them all.
TEST(AnalyticsMemory, KeepsTheLastThousandEventsAndWritesEveryOne) {
    auto file = std::filesystem::temp_directory_path() / ("ty-analytics-" + std::to_string(::getpid()) + ".jsonl");
    std::filesystem::remove(file);
    {
        LocalAnalytics local(file, [] { return WallTime{}; });
        for (int i = 0; i < 1005; ++i) local.Design("e" + std::to_string(i));
        // With 1005 events and room for 1000, the first five, e0 to e4, have been dropped.
        ASSERT_EQ(local.events().size(), LocalAnalytics::kMemoryEvents);
        EXPECT_EQ(local.events().front().name, "e5");
        EXPECT_EQ(local.events().back().name, "e1004");
    }
    // Read after the inner scope ends, when the log has been destroyed.
    std::ifstream in(file);
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(lines, 1005);
    std::filesystem::remove(file);
}
