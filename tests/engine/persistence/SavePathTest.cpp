// What is at the save path is not always a file; whatever it is, the last good copy stays.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/persistence/SaveStore.h"

using namespace engine;
using engine::test::ReadBytes;
using engine::test::TempDir;
using engine::test::WriteBytes;
namespace fs = std::filesystem;

namespace {
int DayIn(const fs::path& file) {
    SaveStore s(file);
    s.LoadFromFile();
    return s.Load("day", 0);
}
}  // namespace

TEST(SavePath, AFolderAtTheSavePathIsLeftAloneAndTheBackupKept) {
    TempDir dir;
    {
        SaveStore good(dir / "save.dat");
        good.Save("day", 4);
        ASSERT_TRUE(good.WriteToFile());
        ASSERT_TRUE(good.WriteToFile());  // now a .bak of day 4 exists too
    }
    fs::remove(dir / "save.dat");
    fs::create_directory(dir / "save.dat");
    WriteBytes(dir / "save.dat/inside.txt", "mine");

    SaveStore store(dir / "save.dat");
    store.Save("day", 5);
    for (int i = 0; i < 2; ++i) {
        LogCapture log;
        EXPECT_FALSE(store.WriteToFile());
        EXPECT_TRUE(log.Contains("something other than a file is there", LogLevel::Error));
    }
    EXPECT_TRUE(fs::is_directory(dir / "save.dat"));
    EXPECT_EQ(ReadBytes(dir / "save.dat/inside.txt"), "mine");
    EXPECT_EQ(DayIn(dir / "save.dat.bak"), 4);
    EXPECT_FALSE(fs::exists(dir / "save.dat.tmp"));
    // The next start loads the backup.
    SaveStore next(dir / "save.dat");
    LogCapture quiet;
    EXPECT_EQ(next.LoadFromFile().status, LoadStatus::LoadedFromBackup);
    EXPECT_EQ(next.Load("day", 0), 4);
}

TEST(SavePath, TheOldBackupIsReplacedOnlyByTheNewerCopy) {
    TempDir dir;
    SaveStore store(dir / "save.dat");
    for (int day = 1; day <= 3; ++day) {
        store.Save("day", day);
        ASSERT_TRUE(store.WriteToFile());
        EXPECT_EQ(DayIn(dir / "save.dat"), day);
        if (day > 1) {
            EXPECT_EQ(DayIn(dir / "save.dat.bak"), day - 1);
        }
    }
    EXPECT_FALSE(fs::exists(dir / "save.dat.bak.tmp"));
    // A leftover of a write killed between the link and the rename is reused.
    WriteBytes(dir / "save.dat.bak.tmp", "half");
    store.Save("day", 4);
    ASSERT_TRUE(store.WriteToFile());
    EXPECT_EQ(DayIn(dir / "save.dat.bak"), 3);
    EXPECT_FALSE(fs::exists(dir / "save.dat.bak.tmp"));
    EXPECT_TRUE(store.DeleteFile());
}
