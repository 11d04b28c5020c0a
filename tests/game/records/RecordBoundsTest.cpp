// Values behind a valid checksum can still be out of bounds: balances and counts below 0 load
// as 0 (one log line per record), and counters stop at the largest int instead of wrapping.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Log.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/PlayerStats_Data.h"
#include "game/progression/tasks/TaskManager_Data.h"
#include "game/progression/tasks/TaskEvent_Data.h"
#include "tests/game/records/RecordTestUtil.h"

using records_test::RecordTest;

TEST_F(RecordTest, NegativeBalancesAndCountsLoadAsZeroWithOneLinePerRecord) {
    store->Save("Money", -5000);
    store->Save("Gear", -3);
    store->Save("PlayerStats_Level", -2);  // a level is no balance: kept as it is
    store->Save("Tasks_ProcessCount", -1);
    Restart();
    engine::LogCapture log;
    auto stats = Make<PlayerStats_Data>("PlayerStats_Data", "PlayerStats");
    stats->Load(store);
    auto tasks = Make<TaskManager_Data>("TaskManager_Data", "Tasks");
    tasks->Load(store);
    EXPECT_EQ(stats->Money(), 0);
    EXPECT_EQ(stats->Gear(), 0);
    EXPECT_EQ(stats->Level(), -2);
    EXPECT_EQ(tasks->ProcessCount(), 0);
    // The mended value is what the store holds from now on.
    EXPECT_EQ(store->Load("Money", 1), 0);
    EXPECT_EQ(log.Count("held values out of bounds"), 2u);
    EXPECT_TRUE(log.Contains("record 'PlayerStats' (PlayerStats_Data) held values out of bounds: Money -5000 -> 0, Gear -3 -> 0",
                             engine::LogLevel::Warning));
    // In-bounds values load without a word.
    log.Clear();
    stats->Load(store);
    EXPECT_EQ(log.Count("out of bounds"), 0u);
}

TEST_F(RecordTest, CountersStopAtTheLargestInt) {
    using Extensions::SaturatingAdd;
    EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(SaturatingAdd(INT_MAX - 1, 1), INT_MAX);
    EXPECT_EQ(SaturatingAdd(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(SaturatingAdd(5, -7), -2);
    store->Save("Task_Counter", INT_MAX);
    auto task = Make<TaskEvent_Data>("TaskEvent_Data", "Task");
    task->Load(store);
    task->SetCounter(SaturatingAdd(task->Counter(), 1));
    EXPECT_EQ(task->Counter(), INT_MAX);
}
