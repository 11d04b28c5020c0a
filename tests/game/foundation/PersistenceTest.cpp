/*
 * Checks when player data reaches the save file and what a new engine reads back from it. The
 * tests change values through Stats, send a pause, which is what writes the file here, and call
 * Restart to build a new engine over the same folder. Without the pause the change is gone after
 * Restart.
 */
#include "FoundationFixture.h"
#include "game/foundation/Settings_Data.h"

TEST_F(FoundationFixture, NewGameStartsFromTheConfigurationAndSurvivesARestartAfterPause) {
    auto* cfg = Data()->Config();
    ASSERT_TRUE(cfg);
    EXPECT_EQ(Stats()->CurrentMoney(), cfg->DefaultMoney);
    EXPECT_EQ(Stats()->BladeCurrency(), cfg->DefaultGear);
    EXPECT_EQ(Stats()->Level(), cfg->DefaultLevel);
    EXPECT_EQ(Stats()->Experience(), 0);
    Stats()->AddMoney(250);
    // Kept as a plain number because the PlayerStats object dies in Restart. A game that began
    // anew would show DefaultMoney, so equality proves the file was read.
    int money = Stats()->CurrentMoney();
    engine->SendApplicationPause(true);
    EXPECT_TRUE(std::filesystem::exists(Data()->SavePath()));
    Restart();
    EXPECT_EQ(Stats()->CurrentMoney(), money);
}

TEST_F(FoundationFixture, AChangeWithoutPauseIsLostAndResumeWritesNothing) {
    Stats()->AddMoney(40);
    engine->SendApplicationPause(false);
    EXPECT_FALSE(std::filesystem::exists(Data()->SavePath()));
    int before = Data()->Config()->DefaultMoney;
    Restart();
    EXPECT_EQ(Stats()->CurrentMoney(), before);
}

// GetData identifies a record by id and type together. The same pair returns the very object
// PlayerStats works on, so both see each other's edits, and asking for the other type in between
// must not replace it.
TEST_F(FoundationFixture, SameIdSharesOneRecordAndAnotherKindHasItsOwn) {
    auto a = Data()->GetData<PlayerStats_Data>("PlayerStats");
    EXPECT_EQ(a.get(), Stats()->data.get());
    engine::LogCapture log;
    // Two kinds under one id (a tree area of one map, the forest of another) are two records.
    auto other = Data()->GetData<Settings_Data>("PlayerStats");
    ASSERT_TRUE(other);
    // The two pointers have different record types, so the addresses are compared as void
    // pointers.
    EXPECT_NE(static_cast<void*>(other.get()), static_cast<void*>(a.get()));
    EXPECT_FALSE(log.Contains("PlayerStats", engine::LogLevel::Error));
    EXPECT_EQ(Data()->GetData<PlayerStats_Data>("PlayerStats").get(), a.get());
    EXPECT_EQ(Data()->GetData<Settings_Data>("PlayerStats").get(), other.get());
    Stats()->AddMoney(70);
    const int money = Stats()->CurrentMoney();
    engine->SendApplicationPause(true);
    Restart();
    // Both come back from the record list, each with its own keys.
    EXPECT_EQ(Stats()->CurrentMoney(), money);
    EXPECT_NE(static_cast<void*>(Data()->GetData<Settings_Data>("PlayerStats").get()),
              static_cast<void*>(Data()->GetData<PlayerStats_Data>("PlayerStats").get()));
}

TEST_F(FoundationFixture, DataCloseWritesNothing) {
    Data()->Config()->DataClose = true;
    Stats()->AddMoney(5);
    engine->SendApplicationPause(true);
    EXPECT_FALSE(std::filesystem::exists(Data()->SavePath()));
}

TEST_F(FoundationFixture, ACorruptSaveIsMovedAsideAndPlayStartsFresh) {
    Stats()->AddMoney(99);
    engine->SendApplicationPause(true);
    // Fetched while the engine still exists, since Data() has no instance to return after the
    // reset. The engine is gone before the file is overwritten, so it can't save good data over
    // the garbage.
    auto path = Data()->SavePath();
    engine.reset();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Restart reads it.
    std::ofstream(path, std::ios::trunc) << "garbage";
    engine::LogCapture log;
    Restart();
    EXPECT_FALSE(Data()->lastLoad().Ok());
    EXPECT_NE(Data()->lastLoad().message.find("SaveFile.es3"), std::string::npos) << Data()->lastLoad().message;
    // The folder is searched for the ".corrupt-" part because the rest of the new name isn't fixed
    // by this test.
    bool movedAside = false;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) movedAside = true;
    EXPECT_TRUE(movedAside);
}
